# Writes the header that names the version the program shows: the project
# version, and after it what `git describe` says when the source is a git
# repository. Run by the build every time (cmake -P), the header changes
# only when the text does, so an unchanged tree compiles nothing again.
#   -DSOURCE_DIR=<source> -DVERSION=<project version> -DOUTPUT=<header>
set(text "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND NOT described STREQUAL "")
    set(text "${VERSION} (git ${described})")
  endif()
endif()
set(header "// Made by cmake/BuildVersion.cmake.\n#pragma once\n#define KELMAR_VERSION \"${text}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
