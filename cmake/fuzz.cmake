# The fuzz targets' kept inputs, replayed as ordinary tests: each target's
# source is built with a small main that runs it on every file of its corpus
# directory, with the normal compiler and no libFuzzer.  fuzz/run builds the
# same sources with libFuzzer to find new inputs.
set(LINDRA_FUZZ_TARGETS line_reader crunch command_tail key_decoder read_line redirected_keys
                        escape)

foreach(target IN LISTS LINDRA_FUZZ_TARGETS)
  add_executable(fuzz_replay_${target}
    ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzzer.cc ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
  target_include_directories(fuzz_replay_${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_replay_${target} PRIVATE lindra_core lindra_posix_testing lindra_posix)
  add_test(NAME fuzz.${target}
    COMMAND fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
