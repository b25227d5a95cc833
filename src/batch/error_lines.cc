#include "batch/error_lines.h"

#include <string>

#include "platform/hosted/stream_output.h"

namespace batch {
namespace {

// The lines of TellLineSoon, each ended with LF.
std::string g_pending;
constexpr size_t kPendingMost = 16 * 1024;

}  // namespace

void TellPending() {
  if (g_pending.empty()) return;
  g_pending.pop_back();  // WriteStderrLine ends the last line
  host::WriteStderrLine(g_pending);
  g_pending.clear();
}

void TellLineSoon(std::string_view line, std::string_view more, std::string_view rest) {
  g_pending += line;
  g_pending += more;
  g_pending += rest;
  g_pending += '\n';
  if (g_pending.size() >= kPendingMost) TellPending();
}

void TellLine(std::string_view line) {
  TellPending();
  host::WriteStderrLine(line);
}

}  // namespace batch
