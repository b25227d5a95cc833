// lindra-batch: the conversion of the interactive program, from the command
// line, for many files at once, with output that compiles.
#ifndef LINDRA_BATCH_BATCH_H_
#define LINDRA_BATCH_BATCH_H_

#include <string>
#include <vector>

namespace batch {

// Runs the program on its arguments (after its name); returns the exit
// code: 0 when every file was converted, 1 for a usage error, else the DOS
// error number of the first failure.
int BatchMain(const std::vector<std::string>& args);

// A name as a line on standard error shows it, as every message shows a
// name (platform/shown_name.h): control characters, direction and
// invisible format characters and the bytes that are no UTF-8 as \xHH, so
// that a name cannot break the line, move the cursor or turn the text.
std::string Shown(const std::string& name);

}  // namespace batch

#endif  // LINDRA_BATCH_BATCH_H_
