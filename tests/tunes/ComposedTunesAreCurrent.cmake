# The committed tune sources are what tunes/builder/compose.py writes now:
# composes them afresh into a folder of the build and compares byte for byte.
#   cmake -DPYTHON=... -DCOMPOSE=.../compose.py -DTUNES=<source tunes/> -DOUT=<folder> -P this
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${PYTHON} ${COMPOSE} ${OUT} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "compose.py failed: ${result}")
endif()
file(GLOB composed RELATIVE ${OUT} ${OUT}/*.hsct)
file(GLOB committed RELATIVE ${TUNES} ${TUNES}/*.hsct)
if(NOT composed STREQUAL committed)
  message(FATAL_ERROR "compose.py writes ${composed}, tunes/ holds ${committed}")
endif()
foreach(name ${composed})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${TUNES}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "tunes/${name} is not what compose.py writes now (see ${OUT}/${name}); "
                        "run tunes/builder/compose.py tunes/ and commit both")
  endif()
endforeach()
