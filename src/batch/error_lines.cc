#include "batch/error_lines.h"

#include <string.h>

#include <string>

#include "platform/hosted/stream_output.h"

namespace batch {
namespace {

// The lines of TellLineSoon, each ended with LF, in a buffer of a fixed
// size: a line is a few copies, with no allocation.
constexpr size_t kPendingMost = 16 * 1024;
char g_pending[kPendingMost];
size_t g_pending_size = 0;

void (*g_send)(std::string_view lines) = nullptr;

// Lines ended with LF: on standard error, or sent.
void Write(std::string_view lines) {
  if (g_send != nullptr) {
    g_send(lines);
    return;
  }
  lines.remove_suffix(1);  // WriteStderrLine ends the last line
  host::WriteStderrLine(lines);
}

void Keep(std::string_view piece) {
  memcpy(g_pending + g_pending_size, piece.data(), piece.size());
  g_pending_size += piece.size();
}

}  // namespace

void TellPending() {
  if (g_pending_size == 0) return;
  Write(std::string_view(g_pending, g_pending_size));
  g_pending_size = 0;
}

void TellLineSoon(std::string_view line, std::string_view more, std::string_view rest) {
  const size_t size = line.size() + more.size() + rest.size() + 1;
  if (size > kPendingMost - g_pending_size) TellPending();
  if (size > kPendingMost) {  // a line longer than the buffer goes alone
    Write(std::string(line) + std::string(more) + std::string(rest) + "\n");
    return;
  }
  Keep(line);
  Keep(more);
  Keep(rest);
  g_pending[g_pending_size++] = '\n';
}

void TellLine(std::string_view line) {
  TellPending();
  Write(std::string(line) + "\n");
}

void SendLinesTo(void (*send)(std::string_view lines)) { g_send = send; }

}  // namespace batch
