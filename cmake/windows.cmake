# lindra.exe: the program's core (CORE_SOURCES, the files of lindra_core)
# and the shared platform layers compiled a second time, unchanged, as an
# x86-64 Windows console program on the Windows host in
# src/platform/windows/, with the mingw-w64 cross compiler (Debian's
# g++-mingw-w64-x86-64), linked statically so that it needs no DLL beyond
# Windows' own.  When the cross compiler is missing, lindra.exe is simply not
# built; lindra is not affected.  A sanitizer build leaves it out: nothing of
# it is sanitized, and the normal build already builds and tests it.

# As LINDRA.COM, lindra.exe is the build machine's: a cross build leaves it out.
if(CMAKE_CROSSCOMPILING)
  set(windows_default OFF)
else()
  set(windows_default ON)
endif()
option(LINDRA_WINDOWS "Build lindra.exe when the mingw-w64 cross compiler is installed"
       ${windows_default})

set(LINDRA_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(LINDRA_EXE ${LINDRA_WINDOWS_DIR}/lindra.exe)

# The parts of the Windows host that are plain C++ without <windows.h>: they
# are also compiled for the build machine and unit-tested there.
set(LINDRA_WINDOWS_PORTABLE_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/windows/dos_errors.cc
  ${PROJECT_SOURCE_DIR}/src/platform/windows/file_names.cc
  ${PROJECT_SOURCE_DIR}/src/platform/windows/key_event.cc
  ${PROJECT_SOURCE_DIR}/src/platform/windows/wide_text.cc)

if(LINDRA_WINDOWS AND NOT LINDRA_SANITIZE)
  # The win32 thread model: the program has one thread of its own, and the
  # posix one would bring a pthread DLL.
  find_program(LINDRA_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
  if(NOT LINDRA_MINGW_CXX)
    message(STATUS "lindra.exe: x86_64-w64-mingw32-g++ not found; not built")
  endif()
endif()

if(LINDRA_WINDOWS AND NOT LINDRA_SANITIZE AND LINDRA_MINGW_CXX)
  # -D_WIN32_WINNT=0x0602: Windows 8 and later (128-bit file ids).
  set(common_flags -std=c++20 -Wall -Wextra -O2 -D_WIN32_WINNT=0x0602 -DUNICODE -D_UNICODE
                   -I${PROJECT_SOURCE_DIR}/src)
  # The core keeps to what every host can give it, as in lindra_core.
  set(core_flags ${common_flags} -fno-exceptions -fno-rtti)

  file(GLOB LINDRA_WINDOWS_HOST_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/platform/windows/*.cc)
  list(FILTER LINDRA_WINDOWS_HOST_SOURCES EXCLUDE REGEX "_test\\.cc$")

  # The objects of a list of sources, in objects_var; the flags in the
  # variable extra_flags, if the caller sets it, go to every source.
  function(lindra_windows_objects objects_var)
    set(objects)
    foreach(source IN LISTS ARGN)
      lindra_object_of(${source} ${LINDRA_WINDOWS_DIR} .obj)
      if(object_name MATCHES "^src/(app|screen|runtime)/")
        set(flags ${core_flags})
      else()
        set(flags ${common_flags})
      endif()
      lindra_compile_object(${LINDRA_MINGW_CXX} ${object_source} ${object_file} Windows ${flags}
                            ${extra_flags})
      list(APPEND objects ${object_file})
    endforeach()
    set(${objects_var} ${objects} PARENT_SCOPE)
  endfunction()

  # The hosted code that the POSIX program links as lindra_hosted, as a
  # library of its own for Windows too.
  find_program(LINDRA_MINGW_AR NAMES x86_64-w64-mingw32-ar)
  lindra_windows_objects(hosted_objects ${PLATFORM_SHARED_SOURCES} ${HOSTED_SOURCES})
  set(hosted_library ${LINDRA_WINDOWS_DIR}/liblindra_hosted.a)
  if(LINDRA_MINGW_AR)
    add_custom_command(
      OUTPUT ${hosted_library}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${hosted_library}
      COMMAND ${LINDRA_MINGW_AR} qcs ${hosted_library} ${hosted_objects}
      DEPENDS ${hosted_objects}
      COMMENT "Archiving the hosted code for Windows"
      VERBATIM)
  else()
    set(hosted_library ${hosted_objects})
  endif()
  lindra_windows_objects(objects ${CORE_SOURCES} ${HOSTED_GLUE} ${LINDRA_WINDOWS_HOST_SOURCES})

  # -municode: the entry point is wmain, which gets the arguments as UTF-16.
  add_custom_command(
    OUTPUT ${LINDRA_EXE}
    COMMAND ${LINDRA_MINGW_CXX} -municode -static -static-libgcc -static-libstdc++ -s -o ${LINDRA_EXE}
            ${objects} ${hosted_library}
    DEPENDS ${objects} ${hosted_library}
    COMMENT "Linking lindra.exe"
    VERBATIM)
  add_custom_target(lindra_windows ALL DEPENDS ${LINDRA_EXE})
  install(FILES ${LINDRA_EXE} DESTINATION share/lindra OPTIONAL)

  # lindra-batch.exe: the batch front end on the same run time and the same
  # file handles, on a machine without a console (hosted/pc_no_console.cc),
  # the Windows host taken from an archive so that only what it calls is
  # linked (none of the interactive program's screen and keys).
  set(LINDRA_BATCH_EXE ${LINDRA_WINDOWS_DIR}/lindra-batch.exe)
  # The interactive program's objects, less its own (its console): each
  # source is compiled once for both programs.
  set(host_objects ${objects})
  list(FILTER host_objects EXCLUDE REGEX
       "/src/(app|screen)/|/src/platform/windows/(main|pc_windows)\\.cc\\.obj$")
  set(extra_flags -DLINDRA_VERSION=\"${PROJECT_VERSION}\")
  lindra_windows_objects(batch_objects ${BATCH_SOURCES} ${PROJECT_SOURCE_DIR}/src/batch/main.cc
                         ${PROJECT_SOURCE_DIR}/src/platform/hosted/pc_no_console.cc
                         ${PROJECT_SOURCE_DIR}/src/platform/batch/batch_process.cc
                         ${PROJECT_SOURCE_DIR}/src/platform/batch/batch_process-win32.cc
                         ${PROJECT_SOURCE_DIR}/src/platform/batch/workers-win32.cc)
  unset(extra_flags)
  set(batch_library ${LINDRA_WINDOWS_DIR}/liblindra_batch_host.a)
  add_custom_command(
    OUTPUT ${batch_library}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${batch_library}
    COMMAND ${LINDRA_MINGW_AR} qcs ${batch_library} ${host_objects}
    DEPENDS ${host_objects}
    COMMENT "Archiving the Windows host for lindra-batch.exe"
    VERBATIM)
  add_custom_command(
    OUTPUT ${LINDRA_BATCH_EXE}
    COMMAND ${LINDRA_MINGW_CXX} -municode -static -static-libgcc -static-libstdc++ -s
            -o ${LINDRA_BATCH_EXE} ${batch_objects} ${batch_library} ${hosted_library}
    DEPENDS ${batch_objects} ${batch_library} ${hosted_library}
    COMMENT "Linking lindra-batch.exe"
    VERBATIM)
  add_custom_target(lindra_batch_windows ALL DEPENDS ${LINDRA_BATCH_EXE})
  # The objects and the hosted library that both programs link are built
  # by lindra_windows alone: the make of two targets that both list them
  # would build them twice at once, one copy over the other being read.
  add_dependencies(lindra_batch_windows lindra_windows)
  install(FILES ${LINDRA_BATCH_EXE} DESTINATION share/lindra OPTIONAL)
endif()

if(LINDRA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_tests.cmake)
endif()
