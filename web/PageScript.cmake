# Writes the page's own script (SCRIPT) from its parts, named in order after
# this script's name, as one closure around them all: what the parts
# declare is theirs and the page's, and lands on no global of the window.
# Lines that are comments alone are left out: every visitor gets the
# script, and the comments are for the sources.
#   cmake -DSCRIPT=<script> -P PageScript.cmake <part>...
set(text "// The page's own script, made by web/PageScript.cmake from its parts.\n(() => {\n'use strict';\n")
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(first GREATER 0 AND i GREATER_EQUAL first)
    file(READ "${CMAKE_ARGV${i}}" part)
    string(PREPEND part "\n")
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" part "${part}")
    string(APPEND text "${part}")
  elseif(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  endif()
endforeach()
if(first EQUAL 0 OR first GREATER last)
  message(FATAL_ERROR "PageScript.cmake: no parts given")
endif()
string(APPEND text "})();\n")
file(WRITE "${SCRIPT}" "${text}")
