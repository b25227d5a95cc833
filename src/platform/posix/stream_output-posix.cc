/*
 * Writes text to standard output and standard error, reporting failures only for the former.
 */
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/hosted/stream_output.h"
#include "platform/posix/write_all.h"

namespace host {

uint32_t WriteStdout(std::string_view bytes) {
  // A reader that closed the pipe counts as success.
  if (WriteAll(STDOUT_FILENO, bytes) || errno == EPIPE) return 0;
  // With errno 0, EIO keeps the failure nonzero.
  return errno != 0 ? static_cast<uint32_t>(errno) : EIO;
}

void WriteStderrLine(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

}  // namespace host
