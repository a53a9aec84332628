# Writes the site's page (PAGE) from its template (TEMPLATE): the versions
# of the music's source packages (ADPLUG, BINIO), and the cover's picture
# for ?poster, drawn from the magazine (MAGAZINE) by the native kelmar-mag
# (MAG_TOOL) into a PNG in WORK, put in as a data: address, so the site
# stays three files. The page is replaced only when its text changes.
#   cmake -DTEMPLATE= -DPAGE= -DMAGAZINE= -DMAG_TOOL= -DWORK= -DADPLUG= -DBINIO= -P SitePage.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAG_TOOL} export ${MAGAZINE} =Cover= --to png --page -o ${WORK}/cover.png
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "kelmar-mag could not draw the cover of ${MAGAZINE}")
endif()
execute_process(COMMAND base64 -w0 ${WORK}/cover.png OUTPUT_VARIABLE cover RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 of ${WORK}/cover.png failed")
endif()

file(READ ${TEMPLATE} text)
string(REPLACE "@version_adplug@" "${ADPLUG}" text "${text}")
string(REPLACE "@version_libbinio@" "${BINIO}" text "${text}")
string(REPLACE "@poster@" "data:image/png;base64,${cover}" text "${text}")
if(EXISTS ${PAGE})
  file(READ ${PAGE} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${PAGE} "${text}")
endif()
