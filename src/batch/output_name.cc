#include "batch/output_name.h"

namespace batch {

std::string OutputNameFor(const std::string& input, const std::string& extension,
                          const char* separators) {
  const size_t slash = input.find_last_of(separators);
  const size_t part = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = input.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > part;
  return input.substr(0, has_extension ? dot : input.size()) + extension;
}

std::string OutputOf(const Options& options, const std::string& input) {
  if (options.output_given) return options.output;
  if (input == kStandardStream) return kStandardStream;
  return OutputNameFor(input, options.extension);
}

}  // namespace batch
