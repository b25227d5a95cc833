// Keys given beforehand, for the tests of the program: each byte a key as a
// PC keyboard types it (CR and LF both the Enter key), then Enter for ever.
// No key is refused and nothing is typed ahead.  Never linked into lindra.
#ifndef LINDRA_PLATFORM_POSIX_TESTING_TYPED_KEYS_H_
#define LINDRA_PLATFORM_POSIX_TESTING_TYPED_KEYS_H_

#include <stdint.h>

#include <deque>
#include <string>

#include "platform/posix/key_source.h"

namespace host {

class TypedKeys : public KeySource {
 public:
  explicit TypedKeys(const std::string& bytes);
  uint16_t Read() override;
  void Flush() override { keys_.clear(); }

 private:
  std::deque<uint16_t> keys_;
};

// HostStartWithKeys with the keys of those bytes.
void HostStartForTest(int cols, int rows, const std::string& keys, const std::string& tail,
                      int display_fd = -1);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TESTING_TYPED_KEYS_H_
