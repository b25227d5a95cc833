# Tests of the DOS program: when DOSBox is installed, LINDRA.COM end to end
# in DOSBox, with SCRDUMP.COM to copy the screen it leaves behind into a
# file.  (Its key stream is shared with the other hosts and tested with them.)

include(GoogleTest)

set(dos_tests ${PROJECT_SOURCE_DIR}/tests/dos)

find_program(LINDRA_DOSBOX dosbox)
find_program(LINDRA_TIMEOUT timeout)
if(NOT TARGET lindra_dos OR NOT LINDRA_DOSBOX OR NOT LINDRA_TIMEOUT)
  if(LINDRA_DOS AND NOT LINDRA_SANITIZE)
    message(STATUS "LINDRA.COM end-to-end tests: need LINDRA.COM, dosbox and timeout; not built")
  endif()
  return()
endif()

set(scrdump_obj ${LINDRA_DOS_DIR}/scrdump.o)
set(scrdump_elf ${LINDRA_DOS_DIR}/scrdump.elf)
set(SCRDUMP_COM ${CMAKE_BINARY_DIR}/tests/SCRDUMP.COM)
add_custom_command(
  OUTPUT ${SCRDUMP_COM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LINDRA_DOS_DIR} ${CMAKE_BINARY_DIR}/tests
  COMMAND ${CMAKE_CXX_COMPILER} ${LINDRA_DOS_TARGET_FLAGS} -c ${dos_tests}/scrdump.S
          -o ${scrdump_obj}
  COMMAND ${CMAKE_LINKER} -m elf_i386 -nostdlib -Ttext 0x100 -e _start -o ${scrdump_elf}
          ${scrdump_obj}
  COMMAND ${CMAKE_OBJCOPY} -O binary -j .text ${scrdump_elf} ${SCRDUMP_COM}
  DEPENDS ${dos_tests}/scrdump.S
  COMMENT "Assembling SCRDUMP.COM"
  VERBATIM)
add_custom_target(lindra_dos_scrdump DEPENDS ${SCRDUMP_COM})

# FILEOPS.COM: the DOS host's file calls driven by its command tail, for the
# host's rules that the program's own steps do not reach.
set(FILEOPS_COM ${CMAKE_BINARY_DIR}/tests/FILEOPS.COM)
lindra_dos_objects(fileops_objects ${dos_tests}/file_ops.cc)
lindra_dos_link(${FILEOPS_COM} ${LINDRA_DOS_HOST_OBJECTS} ${fileops_objects})
add_custom_target(lindra_dos_fileops DEPENDS ${FILEOPS_COM})
# The host's objects are LINDRA.COM's: lindra_dos builds them first, so
# that no two targets build them at once.
add_dependencies(lindra_dos_fileops lindra_dos)

add_executable(lindra_dos_e2e_tests ${dos_tests}/dos_box.cc ${dos_tests}/dos_e2e_test.cc
                                    ${dos_tests}/host_files_test.cc)
target_link_libraries(lindra_dos_e2e_tests PRIVATE GTest::gtest_main)
target_include_directories(lindra_dos_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(
  lindra_dos_e2e_tests PRIVATE LINDRA_COM="${LINDRA_COM}" SCRDUMP_COM="${SCRDUMP_COM}"
                               FILEOPS_COM="${FILEOPS_COM}" DOSBOX_BINARY="${LINDRA_DOSBOX}"
                               TIMEOUT_BINARY="${LINDRA_TIMEOUT}")
set_target_properties(lindra_dos_e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                      ${CMAKE_BINARY_DIR}/tests)
add_dependencies(lindra_dos_e2e_tests lindra_dos lindra_dos_scrdump lindra_dos_fileops)
gtest_discover_tests(lindra_dos_e2e_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
