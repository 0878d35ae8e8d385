# SPDX-License-Identifier: MIT
# `cmake --build BUILD --target uninstall`: removes the files that the last
# `cmake --install BUILD` put in place, as its install_manifest.txt lists them.
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
# Folders are left, even empty ones: they may hold files of others.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is written by cmake --install")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  set(path "$ENV{DESTDIR}${file}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      message(FATAL_ERROR "Could not remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
