# What `cmake --install` puts under the prefix: bin/lindra and
# bin/lindra-batch, stripped of their symbols, and their man pages in
# share/man/man1 (LINDRA.COM, when it is built, goes to share/lindra; see
# dos.cmake; the Windows programs too, see windows.cmake).  Only a release build (Release,
# RelWithDebInfo, MinSizeRel) without sanitizers is installed, so that a
# debugging build never ends up in a user's bin, and only one that made
# both programs.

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

# Both programs are there before anything is installed: a build of one
# target alone (`--target lindra`) would otherwise install that one and stop
# at the other.
install(CODE "
  set(missing \"\")
  foreach(program \"$<TARGET_FILE:lindra>\" \"$<TARGET_FILE:lindra-batch>\")
    if(NOT EXISTS \"\${program}\")
      list(APPEND missing \"\${program}\")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing \" and \" missing)
    message(FATAL_ERROR \"lindra: nothing installed: the build folder lacks \${missing}; \"
      \"make it with `cmake --build ${CMAKE_BINARY_DIR}` and install again\")
  endif()")

install(TARGETS lindra lindra-batch RUNTIME DESTINATION bin)
# `cmake --install --strip` strips too, but the plain command gives the same
# stripped programs.
if(CMAKE_STRIP)
  foreach(program lindra lindra-batch)
    install(CODE "
      set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:${program}>\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${installed}\" RESULT_VARIABLE stripped)
      if(NOT stripped EQUAL 0)
        message(FATAL_ERROR \"lindra: ${CMAKE_STRIP} \${installed} failed\")
      endif()")
  endforeach()
else()
  message(WARNING "lindra: no strip program found; `cmake --install` installs the programs unstripped")
endif()
install(FILES doc/lindra.1 doc/lindra-batch.1 DESTINATION share/man/man1)
