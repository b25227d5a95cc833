# LINDRA.COM: the program's core (CORE_SOURCES, the files of lindra_core)
# compiled a second time, unchanged, as a 16-bit real-mode DOS .COM program
# on the DOS host in src/platform/dos/.  It needs no cross compiler: the
# host's g++ emits real-mode code with -m16 and its ld links for elf_i386.
# When they cannot, LINDRA.COM is simply not built; lindra is not affected.
# A sanitizer build leaves it out: nothing of it is sanitized, and the
# normal build already builds and tests it.

# A cross build makes the program for another machine; LINDRA.COM is the
# build machine's, and its own build makes it.
if(CMAKE_CROSSCOMPILING)
  set(dos_default OFF)
else()
  set(dos_default ON)
endif()
option(LINDRA_DOS "Build LINDRA.COM when g++ and ld can target 16-bit DOS" ${dos_default})

set(LINDRA_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
# -march=i386: later targets bring CMOV, which some emulators cannot run.
# The memory functions that gcc still calls are in src/platform/dos/support.cc
# and src/platform/no_libc/support.cc.
# A text file's buffer is one DOS record of 128 bytes (LINDRA_FILE_BLOCK).
set(LINDRA_DOS_TARGET_FLAGS -m16 -march=i386)
set(LINDRA_DOS_CXX_FLAGS
  -std=c++20 -Wall -Wextra ${LINDRA_DOS_TARGET_FLAGS} -ffreestanding -fno-exceptions -fno-rtti
  -fno-pie -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-threadsafe-statics
  -fno-tree-loop-distribute-patterns -mpreferred-stack-boundary=2 -ffunction-sections
  -fdata-sections -Os -DLINDRA_FILE_BLOCK=128 -I${PROJECT_SOURCE_DIR}/src)

function(lindra_dos_toolchain_works result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_LINKER OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  set(probe ${LINDRA_DOS_DIR}/probe.cc)
  file(WRITE ${probe} "int Probe(int x) { return x + 1; }\n")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} ${LINDRA_DOS_CXX_FLAGS} -c ${probe} -o ${probe}.o
    RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_LINKER} -V OUTPUT_VARIABLE emulations ERROR_QUIET)
  if(compiled EQUAL 0 AND emulations MATCHES "elf_i386")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Compiles one source for DOS into obj.
function(lindra_dos_compile source obj)
  if(source MATCHES "\\.S$")
    set(flags ${LINDRA_DOS_TARGET_FLAGS})
  else()
    set(flags ${LINDRA_DOS_CXX_FLAGS})
  endif()
  lindra_compile_object(${CMAKE_CXX_COMPILER} ${source} ${obj} DOS ${flags})
endfunction()

if(LINDRA_DOS AND NOT LINDRA_SANITIZE)
  lindra_dos_toolchain_works(LINDRA_DOS_TOOLCHAIN)
  if(NOT LINDRA_DOS_TOOLCHAIN)
    message(STATUS "LINDRA.COM: g++ -m16 or ld elf_i386 not available; not built")
  endif()
endif()

# The objects of sources compiled for DOS, in the order given.
function(lindra_dos_objects result)
  set(objects)
  foreach(source IN LISTS ARGN)
    lindra_object_of(${source} ${LINDRA_DOS_DIR} .o)
    # A source shared by two programs is compiled once.
    get_property(compiled GLOBAL PROPERTY LINDRA_DOS_COMPILED)
    if(NOT object_name IN_LIST compiled)
      lindra_dos_compile(${object_source} ${object_file})
      set_property(GLOBAL APPEND PROPERTY LINDRA_DOS_COMPILED ${object_name})
    endif()
    list(APPEND objects ${object_file})
  endforeach()
  set(${result} ${objects} PARENT_SCOPE)
endfunction()

# Links objects into the .COM program com.  ld fails on any symbol left
# undefined (such as a 64-bit division helper, which has no library here)
# and, through the script's checks, when code, data, .bss and stack do not
# fit in the segment.  It writes an ELF file so that --gc-sections works;
# objcopy then takes the bytes from 100h on.
function(lindra_dos_link com)
  get_filename_component(stem ${com} NAME_WE)
  string(TOLOWER ${stem} stem)
  set(script ${PROJECT_SOURCE_DIR}/src/platform/dos/lindra.ld)
  set(elf ${LINDRA_DOS_DIR}/${stem}.elf)
  set(link_flags -m elf_i386 -nostdlib --gc-sections --print-memory-usage)
  execute_process(COMMAND ${CMAKE_LINKER} --help OUTPUT_VARIABLE ld_help ERROR_QUIET)
  if(ld_help MATCHES "no-warn-rwx-segments")
    # One segment for code and data is what a .COM program is.
    list(APPEND link_flags --no-warn-rwx-segments)
  endif()
  get_filename_component(name ${com} NAME)
  add_custom_command(
    OUTPUT ${com} ${elf}
    COMMAND ${CMAKE_LINKER} ${link_flags} -T ${script} -Map ${LINDRA_DOS_DIR}/${stem}.map
            -o ${elf} ${ARGN}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${ARGN} ${script}
    COMMENT "Linking ${name}"
    VERBATIM)
endfunction()

if(LINDRA_DOS AND NOT LINDRA_SANITIZE AND LINDRA_DOS_TOOLCHAIN)
  file(GLOB LINDRA_DOS_HOST_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/platform/dos/*.cc ${PROJECT_SOURCE_DIR}/src/platform/dos/*.S)
  list(FILTER LINDRA_DOS_HOST_SOURCES EXCLUDE REGEX "(_test|/main)\\.cc$")
  list(APPEND LINDRA_DOS_HOST_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/no_libc/support.cc)
  # start.S first: its entry point must be the first byte at 100h (the
  # linker script places it so in any case).
  list(SORT LINDRA_DOS_HOST_SOURCES)
  list(FILTER LINDRA_DOS_HOST_SOURCES EXCLUDE REGEX "/start\\.S$")
  # The host without the program: what a test program on DOS builds on.
  lindra_dos_objects(LINDRA_DOS_HOST_OBJECTS ${PROJECT_SOURCE_DIR}/src/platform/dos/start.S
                     ${PLATFORM_SHARED_SOURCES} ${LINDRA_DOS_HOST_SOURCES})
  lindra_dos_objects(program_objects ${CORE_SOURCES} ${PROJECT_SOURCE_DIR}/src/platform/dos/main.cc)

  set(LINDRA_COM ${CMAKE_BINARY_DIR}/LINDRA.COM)
  lindra_dos_link(${LINDRA_COM} ${LINDRA_DOS_HOST_OBJECTS} ${program_objects})
  add_custom_target(lindra_dos ALL DEPENDS ${LINDRA_COM})
  install(FILES ${LINDRA_COM} DESTINATION share/lindra OPTIONAL)
endif()

if(LINDRA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/dos_tests.cmake)
endif()
