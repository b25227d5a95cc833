/*
 * Joins the stem that the platform measures in the input's name to the new extension, unless the
 * options or standard input settle the output first.
 */
#include "batch/output_name.h"

#include "platform/output_name.h"

namespace batch {

std::string OutputNameFor(const std::string& input, const std::string& extension,
                          const char* separators) {
  const uint32_t stem = platform::OutputStemLength(reinterpret_cast<const uint8_t*>(input.data()),
                                                   static_cast<uint32_t>(input.size()), separators);
  return input.substr(0, stem) + extension;
}

std::string OutputOf(const Options& options, const std::string& input) {
  // Tested first, so -o decides even when the input is standard input.
  if (options.output_given) return options.output;
  if (input == kStandardStream) return kStandardStream;
  return OutputNameFor(input, options.extension);
}

}  // namespace batch
