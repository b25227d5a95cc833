# Tests of the Windows program: the host's plain C++ parts as unit tests on
# the build machine, and, when Wine is installed, lindra.exe end to end
# under Wine, in the pseudo-terminal harness of tests/e2e/ and piped.

include(GoogleTest)

file(GLOB windows_unit_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/windows/*_test.cc)
add_executable(lindra_windows_unit_tests ${LINDRA_WINDOWS_PORTABLE_SOURCES} ${windows_unit_tests})
target_link_libraries(lindra_windows_unit_tests PRIVATE lindra_hosted GTest::gtest_main)
set_target_properties(lindra_windows_unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                           ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(lindra_windows_unit_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)

find_program(LINDRA_WINE wine)
find_program(LINDRA_WINESERVER NAMES wineserver wineserver-stable
             PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
if(NOT TARGET lindra_windows OR NOT LINDRA_TERMINAL_TESTS OR NOT LINDRA_WINE
   OR NOT LINDRA_WINESERVER)
  # Said only where lindra.exe was wanted (a sanitizer build leaves it out).
  if(LINDRA_WINDOWS AND NOT LINDRA_SANITIZE)
    message(STATUS "lindra.exe end-to-end tests: need lindra.exe, libvterm, wine and wineserver; "
                   "not built")
  endif()
  return()
endif()

# One Wine prefix for the whole run, in the build folder: the first run makes
# it (a few seconds), later runs reuse it.  Its server is started once and
# kept for the run, so that each start of lindra.exe costs no server start.
# Fixtures, so that the tests, which run side by side, never find the
# prefix half made.
set(LINDRA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_script ${PROJECT_SOURCE_DIR}/tests/windows/wine_prefix.sh)
add_test(NAME windows.wine_prefix
         COMMAND sh ${wine_script} start ${LINDRA_WINE} ${LINDRA_WINESERVER} ${LINDRA_WINE_PREFIX})
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
add_test(NAME windows.wine_server_stop
         COMMAND sh ${wine_script} stop ${LINDRA_WINE} ${LINDRA_WINESERVER} ${LINDRA_WINE_PREFIX})
set_tests_properties(windows.wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)

# CONPROBE.EXE: reads the console's state before and after a command that it
# runs in the same console.
set(LINDRA_CONPROBE ${CMAKE_BINARY_DIR}/tests/CONPROBE.EXE)
add_custom_command(
  OUTPUT ${LINDRA_CONPROBE}
  COMMAND ${LINDRA_MINGW_CXX} -std=c++20 -Wall -Wextra -O2 -municode -static -s
          -o ${LINDRA_CONPROBE} ${PROJECT_SOURCE_DIR}/tests/windows/console_probe.cc
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/windows/console_probe.cc
  COMMENT "Linking CONPROBE.EXE"
  VERBATIM)
add_custom_target(lindra_windows_conprobe DEPENDS ${LINDRA_CONPROBE})

file(GLOB windows_e2e_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/windows/*.cc)
list(FILTER windows_e2e_sources EXCLUDE REGEX "/console_probe\\.cc$")
set(e2e_dir ${PROJECT_SOURCE_DIR}/tests/e2e)
add_executable(lindra_windows_e2e_tests
  ${windows_e2e_sources} ${e2e_dir}/pty_terminal.cc ${e2e_dir}/lindra_session.cc
  ${e2e_dir}/folder.cc ${e2e_dir}/child_output.cc ${PROJECT_SOURCE_DIR}/src/platform/cp437.cc)
target_include_directories(lindra_windows_e2e_tests PRIVATE ${e2e_dir} ${PROJECT_SOURCE_DIR}
                                                            ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lindra_windows_e2e_tests PRIVATE PkgConfig::VTERM GTest::gtest_main util)
target_compile_definitions(
  lindra_windows_e2e_tests PRIVATE LINDRA_EXE="${LINDRA_EXE}" WINE_BINARY="${LINDRA_WINE}"
                                   WINE_PREFIX="${LINDRA_WINE_PREFIX}"
                                   CONPROBE_EXE="${LINDRA_CONPROBE}"
                                   LINDRA_BINARY="$<TARGET_FILE:lindra>"
                                   LINDRA_BATCH_EXE="${LINDRA_BATCH_EXE}"
                                   LINDRA_BATCH_BINARY="$<TARGET_FILE:lindra-batch>")
set_target_properties(lindra_windows_e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                          ${CMAKE_BINARY_DIR}/tests)
add_dependencies(lindra_windows_e2e_tests lindra_windows lindra_windows_conprobe lindra
                 lindra_batch_windows lindra-batch)
gtest_discover_tests(lindra_windows_e2e_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_PREFIX windows.
                     PROPERTIES FIXTURES_REQUIRED wine_prefix)
