#include "program.h"

namespace e2e {

std::vector<std::string> LindraCommand(const std::vector<std::string>& args) {
  // LINDRA_LAUNCHER, when the build defines it, is a list of string
  // literals: the emulator and its options.
  std::vector<std::string> command{
#ifdef LINDRA_LAUNCHER
      LINDRA_LAUNCHER,
#endif
      LINDRA_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace e2e
