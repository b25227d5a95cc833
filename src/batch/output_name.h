// The name of an input's output: the input's name with its extension
// replaced.
#ifndef LINDRA_BATCH_OUTPUT_NAME_H_
#define LINDRA_BATCH_OUTPUT_NAME_H_

#include <string>

#include "batch/options.h"

namespace batch {

// The characters that end a folder in a name: / everywhere, \ on Windows too.
#ifdef _WIN32
inline constexpr const char* kFolderSeparators = "/\\:";
#else
inline constexpr const char* kFolderSeparators = "/";
#endif

// input with the extension of its last part (from its last dot on, unless
// that dot starts the part, as in .profile) replaced by extension, which
// holds its dot or is empty.
std::string OutputNameFor(const std::string& input, const std::string& extension,
                          const char* separators = kFolderSeparators);

// The output of input in a run of options: -o's file, standard output for
// standard input, else the input's name with the extension replaced.
std::string OutputOf(const Options& options, const std::string& input);

}  // namespace batch

#endif  // LINDRA_BATCH_OUTPUT_NAME_H_
