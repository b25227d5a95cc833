# The fuzz targets' kept inputs, replayed as ordinary tests: each target's
# source is built with a small main that runs it on every file of its corpus
# directory, with the normal compiler and no libFuzzer.  fuzz/run builds the
# same sources with libFuzzer to find new inputs.
set(LINDRA_FUZZ_TARGETS line_reader crunch command_tail key_decoder read_line redirected_keys
                        escape whole_lines)

foreach(target IN LISTS LINDRA_FUZZ_TARGETS)
  add_executable(fuzz_replay_${target}
    ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzzer.cc ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
  target_include_directories(fuzz_replay_${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # The core's decoders run on the PC of the tests; the line reader goes
  # through the host's file layer, the key decoders are the hosts' own.
  if(target MATCHES "^(line_reader|key_decoder|redirected_keys)$")
    target_link_libraries(fuzz_replay_${target} PRIVATE lindra_core lindra_posix_testing lindra_posix)
  else()
    target_link_libraries(fuzz_replay_${target} PRIVATE lindra_core lindra_fake_pc)
  endif()
  add_test(NAME fuzz.${target}
    COMMAND fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
# The host's half of the command tail: the program's arguments made into one.
target_sources(fuzz_replay_command_tail PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/hosted/command_tail.cc)
