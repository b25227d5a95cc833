# Decides whether the tests are built, from LINDRA_TESTS: OFF never, ON
# always (GoogleTest, GoogleMock and libvterm are then required, and a
# missing one stops the configure step), AUTO when all of them are found.
# Afterwards LINDRA_TESTS is ON or OFF, as a normal variable over the cached
# choice, so that the rest of the build tests it with a plain if().

string(TOUPPER "${LINDRA_TESTS}" choice)
if(choice STREQUAL "AUTO")
  find_package(GTest QUIET)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
  endif()
  if(TARGET GTest::gtest_main AND TARGET GTest::gmock AND VTERM_FOUND)
    set(LINDRA_TESTS ON)
  else()
    message(STATUS "Tests: GoogleTest, GoogleMock or libvterm (through pkg-config) not found; "
                   "not built (-DLINDRA_TESTS=ON requires them)")
    set(LINDRA_TESTS OFF)
  endif()
elseif(LINDRA_TESTS)
  set(LINDRA_TESTS ON)
else()
  set(LINDRA_TESTS OFF)
endif()
