# cmake --install of the build BUILD into the empty DESTDIR ROOT.
#   cmake -DBUILD=<build> -DROOT=<destdir> -P InstallInto.cmake
file(REMOVE_RECURSE "${ROOT}")
set(ENV{DESTDIR} "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} into ${ROOT} failed: ${status}")
endif()
