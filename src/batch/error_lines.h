// lindra-batch's lines on standard error, each ended as the host ends
// lines.
#ifndef LINDRA_BATCH_ERROR_LINES_H_
#define LINDRA_BATCH_ERROR_LINES_H_

#include <string_view>

namespace batch {

// One line; the lines kept by TellLineSoon go first.
void TellLine(std::string_view line);
// A line that may wait (given in up to three pieces): it is kept with the
// lines told so before it and written with them, some kilobytes at a time,
// so that a file of many cut lines does not cost a system call a line.
// They go out before any other output to standard error (TellLine, the
// progress line) and when TellPending is called: at the end of each file
// and of the run.
void TellLineSoon(std::string_view line, std::string_view more = {}, std::string_view rest = {});
void TellPending();
// From now on the lines go to send (whole lines, each ended with LF)
// instead of standard error: a worker's lines go to the program.
void SendLinesTo(void (*send)(std::string_view lines));

}  // namespace batch

#endif  // LINDRA_BATCH_ERROR_LINES_H_
