// How the tests run lindra-batch (and, to compare, lindra) without a
// terminal: arguments, standard input, where standard output goes, and the
// limits of the process; what it wrote and how it ended.
#ifndef LINDRA_TESTS_BATCH_BATCH_RUN_H_
#define LINDRA_TESTS_BATCH_BATCH_RUN_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_output.h"
#include "folder.h"

namespace batch_test {

struct RunSetup {
  std::string keys;         // standard input, through a pipe
  std::string input_file;   // else standard input is this file of the folder
  std::string output_file;  // standard output to this file of the folder (else a pipe)
  mode_t umask = 022;
  long max_file_size = 0;     // RLIMIT_FSIZE in bytes, 0 for none: a disk that fills
  bool close_stdout = false;  // standard output closed
  bool as_nobody = false;     // as user and group 65534 (the caller must be root)
};

// lindra-batch, started in folder.
e2e::Piped RunBatch(const e2e::Folder& folder, const std::vector<std::string>& args,
                    const RunSetup& setup = {});
// lindra with the two names as piped keys: the interactive program's output
// of the same input, to compare with.
int RunInteractive(const e2e::Folder& folder, const std::string& option, const std::string& in,
                   const std::string& out, const std::string& keys_before = "");

// Any program of the folder, such as one a compiler made.
e2e::Piped RunProgram(const e2e::Folder& folder, const std::vector<std::string>& command,
                      const RunSetup& setup = {});

// The files of a folder, hidden ones too, sorted.
std::vector<std::string> FilesOf(const e2e::Folder& folder);

// The command that runs lindra-batch (through the build's launcher in a
// cross build), or the copy of it at program.
std::vector<std::string> BatchCommand(const std::vector<std::string>& args,
                                      const std::string& program = LINDRA_BATCH_BINARY);

}  // namespace batch_test

#endif  // LINDRA_TESTS_BATCH_BATCH_RUN_H_
