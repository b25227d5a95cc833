# lindra-batch: the same conversion from the command line, for many files.
# Its front end (src/batch/) on the same run time as lindra, with a machine
# of its own that has no screen and no keys (src/platform/batch/) over the
# host's files, built for the build machine here and for Windows in
# windows.cmake.

file(GLOB BATCH_SOURCES CONFIGURE_DEPENDS src/batch/*.cc)
list(FILTER BATCH_SOURCES EXCLUDE REGEX "(_test|/main)\\.cc$")
add_library(lindra_batch_front STATIC ${BATCH_SOURCES})
target_include_directories(lindra_batch_front PUBLIC src)
target_compile_definitions(lindra_batch_front PRIVATE LINDRA_VERSION="${PROJECT_VERSION}")

add_executable(lindra-batch src/batch/main.cc src/platform/batch/batch_files.cc
                            src/platform/batch/batch_files-posix.cc)
target_link_libraries(lindra-batch PRIVATE lindra_batch_front lindra_core lindra_posix)
if(LINDRA_LINK_STATIC)
  target_link_options(lindra-batch PRIVATE -static)
endif()
