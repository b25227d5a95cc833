// The keys of a standard input that is no terminal or console (a file, a
// pipe): its UTF-8 lines as platform::KeyStream makes them keys, the same on
// every hosted host.  Each host hands in how to read its input.  A line that
// cannot be typed as it stands and an input that cannot be read both end
// the program before any of what came acts: Message and ExitCode say how.
#ifndef LINDRA_PLATFORM_HOSTED_REDIRECTED_KEYS_H_
#define LINDRA_PLATFORM_HOSTED_REDIRECTED_KEYS_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

#include "platform/key_stream.h"

namespace host {

class RedirectedKeys {
 public:
  struct Read {
    enum class Result {
      kBytes,        // count bytes are in the buffer
      kEnd,          // the input has ended
      kFailed,       // the input cannot be read: error and reason say why
      kInterrupted,  // nothing yet, the wait was cut short (Ctrl-Break)
    };
    Result result = Result::kEnd;
    size_t count = 0;
    uint16_t error = 0;  // the DOS error number of a failure
    std::string reason;  // the host's words for it
  };
  // Reads at most size bytes into buffer.
  using ReadFunction = std::function<Read(uint8_t* buffer, size_t size)>;

  explicit RedirectedKeys(ReadFunction read) : read_(std::move(read)) {}

  enum class Got {
    kKey,          // *key is the next key; after the end of the input, Enter
    kInterrupted,  // the read was cut short: the caller looks at its break flag
    kRefused,      // a line cannot be typed as it stands
    kFailed,       // the input cannot be read
  };
  Got Next(uint16_t* key);

  // After kRefused or kFailed: the line that tells why, without the
  // program's name, such as
  //   keys, line 2: "report€.txt": '€' has no code page 437 form; no file was written
  //   keys: Is a directory
  std::string Message() const;
  // After kRefused or kFailed: the exit code, 1 for a refused line, the DOS
  // error number of a failed read.
  uint8_t ExitCode() const;

 private:
  static constexpr size_t kChunkBytes = 4096;

  ReadFunction read_;
  platform::KeyStream stream_{platform::KeyStream::Encoding::kUtf8};
  uint8_t bytes_[kChunkBytes] = {};
  size_t count_ = 0;
  size_t next_ = 0;
  bool at_end_ = false;
  Got ended_by_ = Got::kKey;  // kRefused or kFailed once the keys have ended so
  Read failure_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_REDIRECTED_KEYS_H_
