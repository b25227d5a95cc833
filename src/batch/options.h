// lindra-batch's command line: a style, options and the files in any
// order, the files alone after --.
#ifndef LINDRA_BATCH_OPTIONS_H_
#define LINDRA_BATCH_OPTIONS_H_

#include <string>
#include <vector>

#include "runtime/escape.h"
#include "runtime/line_scan.h"
#include "runtime/recode.h"

namespace batch {

enum class Action { kConvert, kHelp, kVersion };

struct Options {
  Action action = Action::kConvert;
  std::string prefix, suffix;  // at most 255 bytes each
  Escaping escaping = kEscapeNone;
  // The extension that an output's name takes in place of its input's,
  // with its dot (empty: none); given by -e, else that of the style,
  // whichever of the two comes first.
  std::string extension;
  bool extension_given = false;
  std::string output;  // -o: the output of the one file ("-": standard output)
  bool output_given = false;
  // The prefix of each statement but the last of a long line (the style's
  // piece); long lines are cut instead under --cut, --raw and -U.
  std::string piece_prefix;
  bool cut = false;
  bool raw = false;
  Recoding recoding = kRecodeNone;  // --cp437, --utf8
  bool verbose = false;
  LineRule rule = kLinesDetect;
  // -j: how many files are converted at once (0: as many as there are
  // processors).
  unsigned jobs = 1;
  std::vector<std::string> files;  // "-" is standard input; none given: "-"
};

// The most files converted at once: -j takes a larger number as this.
inline constexpr unsigned kMostJobs = 256;

// The file name that stands for standard input or standard output.
inline constexpr const char* kStandardStream = "-";

// Reads the arguments after the program's name into *options.  Returns an
// empty string, or what is wrong with them, for a usage error.
std::string ParseOptions(const std::vector<std::string>& args, Options* options);

// The short usage written to standard error after a usage error, and the
// full one that --help writes to standard output.
const char* ShortUsage();
const char* FullUsage();

}  // namespace batch

#endif  // LINDRA_BATCH_OPTIONS_H_
