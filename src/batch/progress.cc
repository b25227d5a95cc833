#include "batch/progress.h"

#include <stdio.h>

#include <algorithm>

#include "batch/batch.h"
#include "batch/error_lines.h"
#include "batch/options.h"
#include "platform/batch/batch_process.h"
#include "platform/run_end.h"

namespace batch {
namespace {

// A file that takes half a second gets the line, redrawn at most ten
// times a second.
constexpr uint64_t kProgressAfterMs = 500, kProgressEveryMs = 100;
// The most of a file's name that the line shows (its end).
constexpr size_t kLongestShownName = 32;
// The width of a terminal that does not tell its own.
constexpr unsigned kUsualColumns = 80;

// The end of text that takes at most bytes, cut before a character (UTF-8)
// and not inside one.
std::string Tail(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t from = text.size() - bytes;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) from++;
  return text.substr(from);
}

bool g_draw_none = false;

}  // namespace

void Progress::DrawNone() { g_draw_none = true; }

std::string ProgressText(const std::string& name, const std::string& figures, size_t room) {
  const std::string head = std::string(platform::ProgramName()) + ": ";
  const std::string tail = ": " + figures;
  if (head.size() + tail.size() + 4 <= room) {  // "..." and a character at least
    const size_t fits = std::min(room - head.size() - tail.size(), kLongestShownName);
    return head + (name.size() <= fits ? name : "..." + Tail(name, fits - 3)) + tail;
  }
  return figures.size() <= room ? figures : "";
}

Progress::Progress(const std::string& name, bool to_stdout)
    : name_(name),
      terminal_(!g_draw_none && batch_host::StandardErrorIsTerminal() &&
                !(to_stdout && batch_host::StandardOutputIsTerminal())),
      start_(terminal_ ? batch_host::MonotonicMilliseconds() : 0),
      size_(!terminal_                ? 0
            : name == kStandardStream ? batch_host::SizeOfStandardInput()
                                      : batch_host::SizeOfFile(name)) {}

void Progress::After(uint64_t lines, uint64_t read) {
  if (!terminal_) return;
  const uint64_t now = batch_host::MonotonicMilliseconds();
  if (now - start_ < kProgressAfterMs || now - drawn_at_ < kProgressEveryMs) return;
  drawn_at_ = now;
  char figures[64];
  if (size_ > 0) {
    snprintf(figures, sizeof figures, "%llu%%, %llu lines",
             static_cast<unsigned long long>(read >= size_ ? 100 : read * 100 / size_),
             static_cast<unsigned long long>(lines));
  } else {
    snprintf(figures, sizeof figures, "%llu lines", static_cast<unsigned long long>(lines));
  }
  // Within the terminal's width as it is now: it may have been made
  // narrower since the last time.
  const unsigned columns = batch_host::StandardErrorColumns();
  const std::string text =
      ProgressText(Shown(name_), figures, (columns != 0 ? columns : kUsualColumns) - 1);
  if (text.empty()) {
    Erase();
    return;
  }
  TellPending();
  batch_host::ShowProgressLine(text);
  shown_ = true;
}

void Progress::Erase() {
  if (!shown_) return;
  batch_host::EraseProgressLine();
  shown_ = false;
}

}  // namespace batch
