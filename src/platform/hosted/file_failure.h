// The last failure of a host's file handles, as dos_files.h tells it: the
// line with the file's name, the reason alone, and what held the file of
// an output refused by the held-files rule.  Each host keeps one.
#ifndef LINDRA_PLATFORM_HOSTED_FILE_FAILURE_H_
#define LINDRA_PLATFORM_HOSTED_FILE_FAILURE_H_

#include <stdint.h>

#include <string>

#include "platform/held_files.h"
#include "platform/pc.h"

namespace host {

class FileFailure {
 public:
  // Keeps the failure of the file name (UTF-8) for reason; returns dos.
  uint16_t Keep(const std::string& name, uint16_t dos, const std::string& reason) {
    line_ = name + ": " + reason;
    reason_ = reason;
    refused_by_ = platform::kHolders;
    return dos;
  }
  // An output refused because the program holds its file: access denied.
  uint16_t KeepRefusal(const std::string& name, const char* cause, platform::Holder by) {
    Keep(name, kDosAccessDenied, cause);
    refused_by_ = static_cast<uint8_t>(by);
    return kDosAccessDenied;
  }

  const std::string& line() const { return line_; }
  const std::string& reason() const { return reason_; }
  bool Refused(platform::Holder* by) const {
    if (refused_by_ == platform::kHolders) return false;
    *by = static_cast<platform::Holder>(refused_by_);
    return true;
  }
  void Clear() { *this = FileFailure(); }

 private:
  std::string line_;
  std::string reason_;
  uint8_t refused_by_ = platform::kHolders;  // none
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_FILE_FAILURE_H_
