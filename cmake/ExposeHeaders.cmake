# Each library exposes its own headers and nothing else. The build links the
# library's folder of the source tree into an include root of its own,
# <build>/include/<target>/<folder>, and the library offers that root to
# itself and to whatever links it. So "screens/Console.h" is found only by
# code that links kelmar_screens, and an include that goes up a floor does
# not compile. Includes keep their form from the source root: "platform/Dac.h".
#
#   kelmar_expose_headers(<target> <folder>)               the whole folder
#   kelmar_expose_headers(<target> <folder> OWN_HEADERS)   its headers, not its subfolders
#   kelmar_expose_headers(<target> <folder> FILES <h>...)  only these headers
function(kelmar_expose_headers target folder)
  cmake_parse_arguments(E "OWN_HEADERS" "" "FILES" ${ARGN})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(link ${root}/${folder})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "kelmar_expose_headers: no folder ${folder}")
  endif()

  # Undo what an earlier configure made: links only, never what they point to.
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  elseif(IS_DIRECTORY ${link})
    file(GLOB old_links ${link}/*)
    foreach(old ${old_links})
      if(NOT IS_SYMLINK ${old})
        message(FATAL_ERROR "kelmar_expose_headers: ${old} is not a link")
      endif()
      file(REMOVE ${old})
    endforeach()
  endif()

  if(E_OWN_HEADERS)
    # A new header in the folder configures again and gets its link.
    file(GLOB E_FILES CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  if(E_OWN_HEADERS OR E_FILES)
    file(MAKE_DIRECTORY ${link})
    foreach(header ${E_FILES})
      if(NOT EXISTS ${source}/${header})
        message(FATAL_ERROR "kelmar_expose_headers: no header ${folder}/${header}")
      endif()
      file(CREATE_LINK ${source}/${header} ${link}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
