/*
 * Appends argument by argument, without quoting, and trims any excess at the end.
 */
#include "platform/hosted/command_tail.h"

#include "platform/pc.h"

namespace host {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    if (i > 1) tail += ' ';
    tail += argv[i];
    // Anything further would be cut off anyway.
    if (tail.size() >= kDosTailMax) break;
  }
  if (tail.size() > kDosTailMax) tail.resize(kDosTailMax);
  return tail;
}

}  // namespace host
