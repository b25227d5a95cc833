#include "platform/posix/command_tail.h"

namespace host {
namespace {

// DOS keeps the tail in 128 bytes of the program segment prefix, the last
// one for the CR that ends it.
constexpr size_t kMaxTail = 127;

}  // namespace

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    if (i > 1) tail += ' ';
    tail += argv[i];
    if (tail.size() >= kMaxTail) break;
  }
  if (tail.size() > kMaxTail) tail.resize(kMaxTail);
  return tail;
}

}  // namespace host
