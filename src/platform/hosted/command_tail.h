// The DOS command tail, made from the program's arguments.
#ifndef LINDRA_PLATFORM_HOSTED_COMMAND_TAIL_H_
#define LINDRA_PLATFORM_HOSTED_COMMAND_TAIL_H_

#include <string>

namespace host {

// The arguments after the program's name joined by single spaces, cut at
// kDosTailMax bytes, as DOS keeps the tail.
std::string CommandTail(int argc, const char* const* argv);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_COMMAND_TAIL_H_
