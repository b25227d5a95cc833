// The keys of a standard input that is no console (a file or a pipe): the
// shared key stream over its bytes, read as UTF-8, as on POSIX.
#ifndef LINDRA_PLATFORM_WINDOWS_PIPED_KEYS_H_
#define LINDRA_PLATFORM_WINDOWS_PIPED_KEYS_H_

#include <stdint.h>
#include <windows.h>

#include <string>

#include "platform/key_stream.h"

namespace host {

class PipedKeys {
 public:
  explicit PipedKeys(HANDLE in) : in_(in) {}

  // The next key; after the end of the input, Enter for ever.  False when a
  // line of the input is refused: RefusalMessage says why.
  bool Read(uint16_t* key);
  std::string RefusalMessage() const;

 private:
  // Reads the next bytes; false at the end of the input or on a failure.
  bool Fill();

  HANDLE in_;
  platform::KeyStream stream_{platform::KeyStream::Encoding::kUtf8};
  uint8_t bytes_[4096];
  DWORD count_ = 0;
  DWORD next_ = 0;
  bool at_end_ = false;
  bool ended_ = false;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_PIPED_KEYS_H_
