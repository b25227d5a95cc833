// The screen on a terminal that takes no escape sequences (TERM=dumb): its
// rows written as plain text, forward only, as the transcript writes them.
// A row goes out as far as the cursor whenever the program waits for a key,
// so that each prompt and each echoed key is seen before the next key is
// typed; the rest of a row goes out once the cursor has left it, and at the
// end everything that is left.
#ifndef LINDRA_PLATFORM_POSIX_TELETYPE_H_
#define LINDRA_PLATFORM_POSIX_TELETYPE_H_

#include <stdint.h>

#include <string>

#include "platform/hosted/monitor.h"
#include "platform/hosted/text_screen.h"

namespace host {

class Teletype : public Monitor {
 public:
  // Writes to fd.  The screen's rows above its cursor are taken as written
  // already, so that rows left blank before the first text are not.
  Teletype(TextScreen& screen, int fd);

  void Refresh() override {}  // the cursor may still go back up
  void RefreshIfDue() override {}
  void BeforeKey() override;
  void Close() override;
  void ScrollUp(uint8_t attr) override;
  void Clear(uint8_t attr) override;
  void Beep() override;
  // Plain text goes forward only: what went out stays where the shell put it.
  void Redraw(bool) override {}
  int failure() const override { return failure_; }

 private:
  const uint8_t* Row(int row) const;
  // Writes the rest of the row being written and its line end.
  void EndRow();
  // Writes up to the cursor: the rows it has left, then its own row as far
  // as the cursor, taking back what an erase took back.
  void CatchUp();
  void Flush();

  TextScreen& screen_;
  int fd_;
  int row_;            // the row being written
  int col_ = 0;        // the cells of it written so far
  bool text_ = false;  // whether any text has gone out yet
  std::string out_;
  int failure_ = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TELETYPE_H_
