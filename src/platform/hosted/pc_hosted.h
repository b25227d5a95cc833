// The PC's services that the hosts with a C++ library share (pc_hosted.cc):
// the video calls over the text screen and the monitor that shows it, the
// file handles, the command tail, standard output and standard error, the
// transcript, a lost output and what is told of the last failure.  The
// host makes the parts at its start and keeps them; it supplies the rest of
// pc.h itself (the keyboard, the interrupts, the end of the process).
#ifndef LINDRA_PLATFORM_HOSTED_PC_HOSTED_H_
#define LINDRA_PLATFORM_HOSTED_PC_HOSTED_H_

#include <string>
#include <string_view>

#include "platform/hosted/monitor.h"
#include "platform/hosted/text_screen.h"

namespace host {

struct HostedParts {
  TextScreen* screen = nullptr;
  // What shows the screen; null when nobody watches.
  Monitor* monitor = nullptr;
  // The name by which a failure to show the screen is told.
  std::string monitor_name;
  // Whether the screen's rows go to standard output as text at the end.
  bool transcript = true;
  std::string tail;  // the command tail
};

// Takes the parts for the run, and forgets what an earlier run (a test's)
// lost or told.
void UseHostedParts(const HostedParts& parts);

// Whether the user lets the program use colours: NO_COLOR unset or empty.
bool ColourWanted();

// One line on standard error: the program's name, ": " and the text.
void Tell(std::string_view text);

// The handle of the last DosRead, DosWrite or DosClose that failed (0 for
// none yet), so that the line about a failure names its file.
uint16_t LastFailedHandle();

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_PC_HOSTED_H_
