# Configures a cross build for 64-bit ARM Linux in WORK, with its tests, and
# checks that the configure step says nothing of what a cross build does not
# want: LINDRA.COM and lindra.exe are the build machine's programs, and the
# tests in a terminal need a libvterm for the target.
#   cmake -DSOURCE=... -DWORK=... -P cross_configure_test.cmake

file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DLINDRA_TESTS=ON
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/aarch64-linux-gnu.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the cross build does not configure (${result}):\n${out}${err}")
endif()
if("${out}${err}" MATCHES "[^\n]*(not found|not built|not available|Warning)[^\n]*")
  message(FATAL_ERROR "the cross build reports what it does not want: ${CMAKE_MATCH_0}")
endif()
