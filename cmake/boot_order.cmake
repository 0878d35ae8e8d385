# SPDX-License-Identifier: MIT
# The code and the read-only data a start touches, side by side at the front of
# the program's code and of its data. The kernel maps a program's pages in
# blocks of 64 kB around each page touched, and every page mapped while the
# program starts stays resident for the whole run: with the start's functions
# and strings spread over the program, most of it was.
# cmake/boot_sections.txt names the sections (tools/boot_sections.py makes it
# from the link map written beside the program); a name no longer in the
# program matches nothing and costs nothing.
function(quor_order_boot_sections target)
  set(list_file ${CMAKE_SOURCE_DIR}/cmake/boot_sections.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^(text|rodata) ")
  set(text "    *(.text.startup .text.startup.*)\n")
  set(rodata "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([a-z]+) (.*)$" "\\1" output "${line}")
    string(REGEX REPLACE "^([a-z]+) (.*)$" "    \\2\n" words "${line}")
    string(APPEND ${output} "${words}")
  endforeach()
  set(script_file ${CMAKE_BINARY_DIR}/boot_order.ld)
  file(CONFIGURE OUTPUT ${script_file} CONTENT
"SECTIONS
{
  .text.boot :
  {
${text}  }
}
INSERT BEFORE .text;
SECTIONS
{
  .rodata.boot ALIGN(CONSTANT (MAXPAGESIZE)) :
  {
${rodata}  }
}
INSERT BEFORE .rodata;
")
  set(optimised "$<CONFIG:Release,MinSizeRel,RelWithDebInfo>")
  target_link_options(${target} PRIVATE "$<${optimised}:-Wl,-T,${script_file}>"
                      "$<${optimised}:-Wl,-Map=$<TARGET_FILE_DIR:${target}>/${target}.map>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script_file})
endfunction()
