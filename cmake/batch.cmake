# lindra-batch: the same conversion from the command line, for many files.
# Its front end (src/batch/) on the same run time as lindra and the same
# file handles of the host, on a machine with no screen and no keys
# (hosted/pc_no_console.cc), with the process's own parts that only it uses
# (src/platform/batch/), built for the build machine here and for Windows in
# windows.cmake.

file(GLOB BATCH_SOURCES CONFIGURE_DEPENDS src/batch/*.cc)
list(FILTER BATCH_SOURCES EXCLUDE REGEX "(_test|/main)\\.cc$")
add_library(lindra_batch_front STATIC ${BATCH_SOURCES})
target_include_directories(lindra_batch_front PUBLIC src)
target_compile_definitions(lindra_batch_front PRIVATE LINDRA_VERSION="${PROJECT_VERSION}")

add_executable(lindra-batch src/batch/main.cc src/platform/hosted/pc_no_console.cc
                            src/platform/batch/batch_process.cc
                            src/platform/batch/batch_process-posix.cc
                            src/platform/batch/workers-posix.cc)
target_link_libraries(lindra-batch PRIVATE lindra_batch_front lindra_core lindra_posix)
if(LINDRA_LINK_STATIC)
  target_link_options(lindra-batch PRIVATE -static)
endif()
