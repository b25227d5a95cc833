/*
 * Turns a byte string into a queue of key codes, and starts the host with that queue as its key
 * source, which the host then owns.
 */
#include "platform/posix/testing/typed_keys.h"

#include <memory>

#include "platform/keys.h"
#include "platform/posix/host.h"
#include "platform/posix/signals.h"

namespace host {

TypedKeys::TypedKeys(const std::string& bytes) {
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xE1 would otherwise widen to 0xFFE1.
    const uint8_t byte = static_cast<uint8_t>(c);
    keys_.push_back(byte == '\n' || byte == '\r' ? kKeyEnter : byte);
  }
}

uint16_t TypedKeys::Read() {
  // Checked before the queue, so a break takes no key from it.
  if (BreakHit()) return 0;
  if (keys_.empty()) return kKeyEnter;
  const uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void HostStartForTest(int cols, int rows, const std::string& keys, const std::string& tail,
                      int display_fd) {
  HostStartWithKeys(cols, rows, std::make_unique<TypedKeys>(keys), tail, display_fd);
}

}  // namespace host
