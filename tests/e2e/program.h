// How the end-to-end tests start the built program: directly, or through
// the launcher the build names when the program is built for another
// machine (an emulator such as qemu-aarch64), so that a test started under
// that emulator starts the program under it too.
#ifndef LINDRA_TESTS_E2E_PROGRAM_H_
#define LINDRA_TESTS_E2E_PROGRAM_H_

#include <string>
#include <vector>

namespace e2e {

// The command line that runs the program with args; its first word is the
// file to execute.
std::vector<std::string> LindraCommand(const std::vector<std::string>& args);

}  // namespace e2e

#endif  // LINDRA_TESTS_E2E_PROGRAM_H_
