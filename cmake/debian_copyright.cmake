# SPDX-License-Identifier: MIT
# The package's machine-readable copyright file, made from LICENSE so that the
# two can never say different things.
#   cmake -DIN=LICENSE -DOUT=copyright -DNAME=Quorlin -P debian_copyright.cmake
# LICENSE is the MIT licence (Debian calls it Expat): a title, the copyright
# line, then the permission text that the License field holds.
cmake_minimum_required(VERSION 3.20)

foreach(name IN ITEMS IN OUT NAME)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "debian_copyright.cmake needs -D${name}=...")
  endif()
endforeach()

file(STRINGS "${IN}" lines)
set(holder "")
set(body "")
foreach(line IN LISTS lines)
  if(holder STREQUAL "")
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holder "${CMAKE_MATCH_1}")
    endif()
  elseif(line STREQUAL "")
    # An empty line of a field's text is a lone "." in this format.
    string(APPEND body " .\n")
  else()
    string(APPEND body " ${line}\n")
  endif()
endforeach()
if(holder STREQUAL "" OR NOT body MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "${IN} is not the MIT licence with a \"Copyright (c) ...\" line")
endif()
# The empty line between the copyright line and the text.
string(REGEX REPLACE "^ \\.\n" "" body "${body}")

file(WRITE "${OUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${NAME}

Files: *
Copyright: ${holder}
License: Expat
${body}")
