// An output file that is put in place only when it is complete: a regular
// file (or a name that does not exist yet) is written to a new temporary
// file in its folder and renamed over it at the end, so that a failure or
// an interrupt leaves the previous file, or none, as it was.  Anything else
// (a device such as /dev/null or NUL, a FIFO, a terminal) is opened and
// written directly: never renamed over, never replaced by a file.
// What the hosts share is replace_file.cc; how a target is looked at,
// opened and put in place is each host's own (replace_file-posix.cc,
// replace_file-win32.cc).
#ifndef LINDRA_PLATFORM_HOSTED_REPLACE_FILE_H_
#define LINDRA_PLATFORM_HOSTED_REPLACE_FILE_H_

#include <stdint.h>

#include <string>

namespace host {

// What a target name is found to be before it is opened.
enum class TargetKind : uint8_t {
  kNew,      // nothing there yet
  kRegular,  // a regular file, to be replaced
  kOther,    // a device, FIFO or terminal, written directly
};

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Looks at target without opening it: what it is, and the name the
  // output is written to in the end.  A symbolic link is followed, so that
  // the file it names is replaced and the link stays.  Returns 0 or a DOS
  // error number (a folder is 5).  The caller checks then that the program
  // may write there (host::FileCheckOutput).
  uint16_t Inspect(const std::string& target);
  TargetKind kind() const { return kind_; }
  const std::string& final_name() const { return final_; }

  // Opens what Inspect found: the temporary file, created new and open to
  // its owner alone, then given, before anything is written, what the file
  // it replaces has (its owner and group where the process may set them,
  // its mode, its access control list and extended attributes; POSIX), or
  // else the mode of a new file; or the target itself.  Returns 0 or a DOS error number.  descriptor() is then the
  // host's descriptor (a POSIX file descriptor, a Windows HANDLE).
  uint16_t Open();
  intptr_t descriptor() const { return descriptor_; }
  // Closes the descriptor (the caller has written everything) and puts the
  // temporary file in place.  Returns 0 or a DOS error number; on a failure
  // the temporary file is removed and the target left as it was.
  uint16_t Commit();
  // Closes the descriptor and removes the temporary file; the target stays
  // as it was.
  void Abandon();

  // The host's reason for the last failure, for the line on stderr.
  const std::string& reason() const { return reason_; }

 private:
  // Inspect's look at the target, kind_ kNew and final_ the target so far.
  uint16_t InspectTarget(const std::string& target);
  uint16_t Fail(uint16_t error, const std::string& reason);
  void CloseDescriptor();

  TargetKind kind_ = TargetKind::kNew;
  std::string final_;  // the file that the output becomes
  std::string temporary_;
  uint32_t mode_ = 0;  // of the file replaced
  bool has_mode_ = false;
  intptr_t descriptor_ = -1;
  std::string reason_;
};

// For the handler of an interrupt: removes the temporary file of the
// output being written, if there is one, with only what a signal handler
// may call.
void RemovePendingTemporary();

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_REPLACE_FILE_H_
