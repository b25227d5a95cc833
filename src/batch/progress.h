// The progress line that lindra-batch draws on a terminal's standard error
// for a file that takes a while.
#ifndef LINDRA_BATCH_PROGRESS_H_
#define LINDRA_BATCH_PROGRESS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace batch {

// The progress line within room columns, so that it stays on one row and
// each redraw covers the one before: the program's name, the file's (its
// end, when it is long) and the figures; only the figures on a terminal
// too narrow for that, and nothing when even they do not fit.  A byte
// never takes more than one column (a wide character has three or four),
// so a text of room bytes fits.
std::string ProgressText(const std::string& name, const std::string& figures, size_t room);

// The progress line of one input (its name as given; "-": standard
// input): drawn in place from half a second on, erased at the end.  None
// while the output goes to a terminal too: drawn over the output's lines
// there, it would hide them.
class Progress {
 public:
  // No line from now on: a worker's standard error is the program's, which
  // shows the lines of other files at the same time.
  static void DrawNone();

  Progress(const std::string& name, bool to_stdout);
  ~Progress() { Erase(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // After the lines so far, of which the bytes read so far.
  void After(uint64_t lines, uint64_t read);
  // Before any other line on standard error, and at the end.
  void Erase();

 private:
  std::string name_;
  bool terminal_;
  uint64_t start_;
  uint64_t size_;
  uint64_t drawn_at_ = 0;
  bool shown_ = false;
};

}  // namespace batch

#endif  // LINDRA_BATCH_PROGRESS_H_
