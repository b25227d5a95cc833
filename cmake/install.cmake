# What `cmake --install` puts under the prefix: bin/lindra, stripped of its
# symbols, and its man page in share/man/man1 (LINDRA.COM, when it is built,
# goes to share/lindra; see dos.cmake).  Only a release build (Release,
# RelWithDebInfo, MinSizeRel) without sanitizers is installed, so that a
# debugging build never ends up in a user's bin.

# The build type is the one being installed (a multi-config generator's
# --config included), known only when the install runs; whether the build
# is sanitized is known now, and goes into the check as a word to compare,
# not as a constant that if() would take for a variable's name.
if(LINDRA_SANITIZE)
  set(sanitized "sanitized")
else()
  set(sanitized "")
endif()
install(CODE "
  if(NOT \"${sanitized}\" STREQUAL \"\" OR
     NOT CMAKE_INSTALL_CONFIG_NAME MATCHES \"^(Release|RelWithDebInfo|MinSizeRel)$\")
    message(FATAL_ERROR \"lindra: only a release build without sanitizers is installed, \"
      \"not \${CMAKE_INSTALL_CONFIG_NAME} with LINDRA_SANITIZE=${LINDRA_SANITIZE}: \"
      \"configure a build folder with -DCMAKE_BUILD_TYPE=Release and install that\")
  endif()")

install(TARGETS lindra RUNTIME DESTINATION bin)
# `cmake --install --strip` strips too, but the plain command gives the same
# stripped program.
if(CMAKE_STRIP)
  install(CODE "
    set(lindra_installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:lindra>\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${lindra_installed}\" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"lindra: ${CMAKE_STRIP} \${lindra_installed} failed\")
    endif()")
else()
  message(WARNING "lindra: no strip program found; `cmake --install` installs lindra unstripped")
endif()
install(FILES doc/lindra.1 DESTINATION share/man/man1)
