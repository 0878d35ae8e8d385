# SPDX-License-Identifier: MIT
# The package's changelog.gz, made from CHANGELOG.md in Debian's changelog form
# and compressed as Debian wants it: best compression, no name or time stamp.
#   cmake -DIN=CHANGELOG.md -DOUT=changelog.gz -DPACKAGE=quorlin -DVERSION=1.02
#         "-DMAINTAINER=Name <address>" -DGZIP=gzip -P debian_changelog.cmake
# The newest entry must be the version being built: a package that says it is
# one version while its changelog's newest entry is another misleads its users.
cmake_minimum_required(VERSION 3.20)

foreach(name IN ITEMS IN OUT PACKAGE VERSION MAINTAINER GZIP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "debian_changelog.cmake needs -D${name}=...")
  endif()
endforeach()

file(STRINGS "${IN}" lines)
set(text "")
set(entries 0)
set(inEntry FALSE)
set(number 0)

# Closes the entry being written: Debian's trailer line with the maintainer and the date.
macro(close_entry)
  if(inEntry)
    if(NOT items)
      message(FATAL_ERROR "${IN}: the entry for ${entryVersion} lists no change")
    endif()
    string(APPEND text "\n -- ${MAINTAINER}  ${entryDate}\n")
  endif()
endmacro()

# Debian's tools want a changelog's lines within 80 columns; an item's lines
# come out two columns wider than they stand in the Markdown.
macro(check_width written)
  string(LENGTH "${written}" width)
  if(width GREATER 80)
    message(FATAL_ERROR "${IN}:${number}: ${width} columns wide in Debian's changelog, which takes 80 (78 in this file)")
  endif()
endmacro()

foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(headingVersion "${CMAKE_MATCH_1}")
    set(day "${CMAKE_MATCH_2}")
    close_entry()
    set(entryVersion "${headingVersion}")
    math(EXPR entries "${entries} + 1")
    if(entries EQUAL 1 AND NOT entryVersion STREQUAL VERSION)
      message(FATAL_ERROR "${IN}: the newest entry is ${entryVersion}, but the version built is ${VERSION}")
    endif()
    # RFC 5322, as Debian's changelog wants it; date -R writes English whatever the locale.
    execute_process(COMMAND date -u -R -d "${day}" OUTPUT_VARIABLE entryDate
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${IN}:${number}: ${day} is not a date")
    endif()
    if(entries GREATER 1)
      string(APPEND text "\n")
    endif()
    string(APPEND text "${PACKAGE} (${entryVersion}) unstable; urgency=medium\n\n")
    set(inEntry TRUE)
    set(items FALSE)
  elseif(NOT inEntry OR line STREQUAL "")
    # The title and the words before the first entry, and blank lines.
  elseif(line MATCHES "^- (.+)$")
    check_width("  * ${CMAKE_MATCH_1}")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    set(items TRUE)
  elseif(items AND line MATCHES "^  ([^ ].*)$")
    check_width("    ${CMAKE_MATCH_1}")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "${IN}:${number}: neither a \"- \" item nor its continuation: ${line}")
  endif()
endforeach()
close_entry()
if(entries EQUAL 0)
  message(FATAL_ERROR "${IN} has no entry \"## VERSION (YYYY-MM-DD)\"")
endif()

if(NOT OUT MATCHES "^(.+)\\.gz$")
  message(FATAL_ERROR "debian_changelog.cmake writes a .gz file, not ${OUT}")
endif()
set(plain "${CMAKE_MATCH_1}")
file(WRITE "${plain}" "${text}")
execute_process(COMMAND "${GZIP}" -9nf "${plain}" RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${plain}.gz")
  message(FATAL_ERROR "gzip could not compress ${plain}")
endif()
file(RENAME "${plain}.gz" "${OUT}")
