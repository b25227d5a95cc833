// What shows the screen to the person who watches it while the program
// runs: on POSIX a terminal that takes VT sequences (Display) or a dumb one
// that takes plain text only (Teletype), on Windows the console
// (ConsoleScreen).
#ifndef LINDRA_PLATFORM_HOSTED_MONITOR_H_
#define LINDRA_PLATFORM_HOSTED_MONITOR_H_

#include <stdint.h>

namespace host {

class Monitor {
 public:
  virtual ~Monitor() = default;

  // The console has written: what it wrote is shown now, if this monitor
  // can show it before more comes.
  virtual void Refresh() = 0;
  // Long work without console output: shown now and then, cheap to call.
  virtual void RefreshIfDue() = 0;
  // The program is about to wait for a key: what the person must see to
  // type it is shown now.
  virtual void BeforeKey() { Refresh(); }
  // The program ends: everything is shown.
  virtual void Close() { Refresh(); }
  // The screen and the monitor scroll up one row; the new bottom row is
  // blank in attr.
  virtual void ScrollUp(uint8_t attr) = 0;
  // The screen and the monitor blank in attr.
  virtual void Clear(uint8_t attr) = 0;
  virtual void Beep() = 0;
  // The program runs again after a stop, and the shell has had the terminal
  // meanwhile: what the program showed is shown again.  scrolled: the
  // terminal may have scrolled, so that nothing it shows is known.
  virtual void Redraw(bool /*scrolled*/) {}
  // 0, or the host's code (errno, Windows' error) of the first output to
  // the monitor that failed.
  virtual int failure() const = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_MONITOR_H_
