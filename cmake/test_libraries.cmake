# Finds the test libraries, once for the whole build, and decides from
# LINDRA_TESTS what is built:
#   OFF   no tests;
#   AUTO  the tests when GoogleTest and GoogleMock are found, and the tests
#         in a terminal among them when libvterm is found too; one configure
#         message says what is left out;
#   ON    the same, but a missing library stops the configure step (libvterm
#         excepted in a cross build, where the target rarely has one: the
#         tests in a terminal are then left out without a word).
# Afterwards LINDRA_TESTS and LINDRA_TERMINAL_TESTS are ON or OFF, as normal
# variables (over the cached choice), so the rest of the build tests them
# with a plain if().
#
# Debian's libgtest-dev also ships GoogleTest's sources: when no GoogleTest
# for the target is installed (as in a cross build), they are built with the
# build's own compiler.

set(LINDRA_GTEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest's sources, built when no GoogleTest for the target is installed")

string(TOUPPER "${LINDRA_TESTS}" choice)
if(choice STREQUAL "AUTO")
  set(tests_required "")
elseif(LINDRA_TESTS)
  set(tests_required REQUIRED)
endif()
set(LINDRA_TESTS OFF)
set(LINDRA_TERMINAL_TESTS OFF)

if(DEFINED tests_required)
  find_package(GTest QUIET)
  if(NOT TARGET GTest::gtest_main AND EXISTS ${LINDRA_GTEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with lindra")
    add_subdirectory(${LINDRA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  if(tests_required AND NOT (TARGET GTest::gtest_main AND TARGET GTest::gmock))
    find_package(GTest REQUIRED)  # stops, with the reason
  endif()

  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
  endif()
  if(tests_required AND NOT VTERM_FOUND AND NOT CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "The tests (-DLINDRA_TESTS=ON) need libvterm and pkg-config")
  endif()

  if(TARGET GTest::gtest_main AND TARGET GTest::gmock)
    set(LINDRA_TESTS ON)
    if(VTERM_FOUND)
      set(LINDRA_TERMINAL_TESTS ON)
    elseif(NOT CMAKE_CROSSCOMPILING)
      message(STATUS "Tests: libvterm (through pkg-config) not found; "
                     "the tests in a terminal are not built")
    endif()
  else()
    message(STATUS "Tests: GoogleTest or GoogleMock not found; "
                   "not built (-DLINDRA_TESTS=ON requires them)")
  endif()
endif()
