# The least compilers that build kelmar: GCC 12 and clang 16. Clang before
# 16 stops deep in a template on std::source_location of GCC 12's
# libstdc++, so the build tries that first and says so in plain words.
# The browser build brings its own clang and libc++, which the web page's
# code is kept within.
if(EMSCRIPTEN)
  return()
endif()
include(CheckCXXSourceCompiles)
set(kelmar_least "kelmar needs GCC 12 or clang 16 or later (-DCMAKE_CXX_COMPILER=g++-12 or clang++-16)")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
  message(FATAL_ERROR "${kelmar_least}; this is GCC ${CMAKE_CXX_COMPILER_VERSION}")
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "${kelmar_least}; this is clang ${CMAKE_CXX_COMPILER_VERSION}, "
                      "which cannot compile std::source_location of libstdc++")
endif()
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()); }
]] KELMAR_HAS_SOURCE_LOCATION)
if(NOT KELMAR_HAS_SOURCE_LOCATION)
  message(FATAL_ERROR "${kelmar_least}: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} "
                      "with its standard library cannot compile std::source_location")
endif()
