# Writes the site's page (PAGE) from its template (TEMPLATE): the versions
# of the music's source packages (ADPLUG, BINIO), the cover's picture for
# ?poster, and the whole issue's text, for search engines and for anyone
# without the script, all from the magazine (MAGAZINE) by the native
# kelmar-mag (MAG_TOOL) in WORK. The picture goes in as a data: address, so
# the site stays three files, made indexed by IndexedPng.py (PYTHON) to
# weigh half as much; the text is each section in file order (as
# unpack lists them) as the utf8 export writes it. The page is replaced
# only when its text changes.
#   cmake -DTEMPLATE= -DPAGE= -DMAGAZINE= -DMAG_TOOL= -DPYTHON= -DWORK= -DADPLUG= -DBINIO= -P SitePage.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAG_TOOL} export ${MAGAZINE} =Cover= --to png --page -o ${WORK}/cover.png
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "kelmar-mag could not draw the cover of ${MAGAZINE}")
endif()
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/IndexedPng.py ${WORK}/cover.png ${WORK}/cover-indexed.png
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "IndexedPng.py could not rewrite ${WORK}/cover.png")
endif()
execute_process(COMMAND base64 -w0 ${WORK}/cover-indexed.png OUTPUT_VARIABLE cover RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 of ${WORK}/cover-indexed.png failed")
endif()

file(REMOVE_RECURSE ${WORK}/unpacked)
execute_process(COMMAND ${MAG_TOOL} unpack ${MAGAZINE} ${WORK}/unpacked RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "kelmar-mag could not unpack ${MAGAZINE}")
endif()
file(STRINGS ${WORK}/unpacked/sections.list entries REGEX "^=[^ \t]+=[ \t]")
set(issue "")
foreach(entry ${entries})
  string(REGEX REPLACE "^(=[^ \t]+=).*" "\\1" marker "${entry}")
  execute_process(COMMAND ${MAG_TOOL} export ${MAGAZINE} ${marker} --to utf8
                  OUTPUT_VARIABLE section RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "kelmar-mag could not export ${marker} of ${MAGAZINE}")
  endif()
  string(REGEX REPLACE "^=(.*)=$" "\\1" name "${marker}")
  foreach(pair "&=&amp;" "<=&lt;" ">=&gt;")
    string(REGEX MATCH "^(.)=(.*)$" found "${pair}")
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" section "${section}")
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" name "${name}")
  endforeach()
  string(APPEND issue "<section><h2>${name}</h2>\n<pre>${section}</pre></section>\n")
endforeach()

file(READ ${TEMPLATE} text)
string(REPLACE "@version_adplug@" "${ADPLUG}" text "${text}")
string(REPLACE "@version_libbinio@" "${BINIO}" text "${text}")
string(REPLACE "@poster@" "data:image/png;base64,${cover}" text "${text}")
string(REPLACE "@issue@" "${issue}" text "${text}")
if(EXISTS ${PAGE})
  file(READ ${PAGE} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${PAGE} "${text}")
endif()
