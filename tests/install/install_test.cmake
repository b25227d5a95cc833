# Installs the build folder BUILD into a fresh prefix under WORK and checks
# what `cmake --install` gives: for a release build exactly bin/lindra and
# bin/lindra-batch (stripped of their symbol tables), their man pages and the other machines'
# programs that were built; for a debugging or sanitizer build (RELEASE
# false) nothing at all, and a message that says why.  A release build that
# made one of the two programs only (a folder configured afresh from SOURCE,
# with that program copied into it from BUILD) installs nothing either, and
# says which program it lacks.
#   cmake -DSOURCE=... -DBUILD=... -DWORK=... -DRELEASE=ON|OFF -DREADELF=... -P install_test.cmake

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)

if(NOT RELEASE)
  if(result EQUAL 0 OR NOT err MATCHES "only a release build" OR installed)
    message(FATAL_ERROR "a debugging build was installed (${result}): ${installed}\n${err}")
  endif()
  # The refusal says why and nothing else: no warning of CMake's before it.
  if(NOT err MATCHES "^CMake Error")
    message(FATAL_ERROR "the refusal is not all that is said:\n${err}")
  endif()
  return()
endif()

if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${out}${err}")
endif()
set(expected bin/lindra bin/lindra-batch share/man/man1/lindra.1 share/man/man1/lindra-batch.1)
# The other machines' programs, those that the build made.
foreach(program LINDRA.COM windows/lindra.exe windows/lindra-batch.exe)
  if(EXISTS ${BUILD}/${program})
    get_filename_component(name ${program} NAME)
    list(APPEND expected share/lindra/${name})
  endif()
endforeach()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

foreach(program lindra lindra-batch)
  execute_process(COMMAND ${READELF} -S ${prefix}/bin/${program}
    RESULT_VARIABLE result OUTPUT_VARIABLE sections)
  if(NOT result EQUAL 0 OR sections MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "bin/${program} is not stripped (${result}):\n${sections}")
  endif()
endforeach()

# One program built, the other not: nothing installed, and the one missing
# named before anything is.
set(partial ${WORK}/partial)
set(partial_prefix ${WORK}/partial-prefix)
foreach(built lindra lindra-batch)
  if(built STREQUAL "lindra")
    set(missing lindra-batch)
  else()
    set(missing lindra)
  endif()
  file(REMOVE_RECURSE ${partial} ${partial_prefix})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${partial} -DLINDRA_TESTS=OFF
                          -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE configured OUTPUT_VARIABLE configure_out ERROR_VARIABLE configure_err)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "a build folder does not configure (${configured}):\n${configure_err}")
  endif()
  file(COPY ${BUILD}/${built} DESTINATION ${partial})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${partial} --prefix ${partial_prefix}
    RESULT_VARIABLE partial_result OUTPUT_VARIABLE partial_out ERROR_VARIABLE partial_err)
  file(GLOB_RECURSE partial_installed RELATIVE ${partial_prefix} ${partial_prefix}/*)
  file(REMOVE_RECURSE ${partial} ${partial_prefix})
  if(partial_result EQUAL 0 OR partial_installed)
    message(FATAL_ERROR "a build without ${missing} installed (${partial_result}): "
                        "${partial_installed}\n${partial_err}")
  endif()
  # The message as one line, whatever CMake's wrapping of it.
  string(REGEX REPLACE "[ \n]+" " " said "${partial_err}")
  string(CONCAT expected_message "^CMake Error at [^ ]* \\(message\\): lindra: nothing installed: "
                "the build folder lacks [^ ]*/${missing}; make it with `cmake --build ")
  if(NOT said MATCHES "${expected_message}")
    message(FATAL_ERROR "a build without ${missing} does not say so:\n${partial_err}")
  endif()
endforeach()
