// Fuzzes the splitting of the command tail.  The fuzz bytes are the tail as
// DOS would hold it; CommandParamCount and CommandParam must give the runs of
// a plain split of its first 127 bytes, no parameter is longer than 127, and
// the parameters joined are the tail with its separators taken out.  The
// same bytes cut at NULs are also taken as the program's arguments, which
// must join into the tail that DOS would have kept.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/hosted/command_tail.h"
#include "platform/testing/fake_pc.h"
#include "runtime/command_line.h"
#include "runtime/styles.h"

namespace {

constexpr size_t kMaxTail = 127;

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::vector<std::string> ModelSplit(const std::string& tail) {
  std::vector<std::string> params;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && IsSeparator(tail[i])) i++;
    const size_t start = i;
    while (i < tail.size() && !IsSeparator(tail[i])) i++;
    if (i > start) params.push_back(tail.substr(start, i - start));
  }
  return params;
}

std::string Text(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

// A parameter names a style when, with a-z raised to A-Z and nothing else,
// it is the style's option.
void CheckStyle(const String& param) {
  std::string upper = Text(param);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  const BuiltInStyle* style = FindStyle(param.text, param.length);
  FUZZ_CHECK(style == nullptr || upper == style->option, "a style is named by its option");
  for (const BuiltInStyle& named : kStyles) {
    FUZZ_CHECK(upper != named.option || style == &named, "every option names its style");
  }
}

void CheckSplit(const std::string& given) {
  fake::Start().SetCommandTail(given);
  const std::string tail = given.substr(0, kMaxTail);
  const std::vector<std::string> expected = ModelSplit(tail);
  const uint16_t count = CommandParamCount();
  FUZZ_CHECK(count == expected.size(), "as many parameters as runs");
  std::string joined;
  for (uint16_t n = 1; n <= count; n++) {
    const String param = CommandParam(n);
    FUZZ_CHECK(param.length <= kMaxTail, "no parameter is longer than 127");
    FUZZ_CHECK(param.length > 0, "no parameter is empty");
    FUZZ_CHECK(Text(param) == expected[n - 1], "each parameter is its run");
    CheckStyle(param);
    joined += Text(param);
  }
  std::string without_separators;
  for (char c : tail) {
    if (!IsSeparator(c)) without_separators += c;
  }
  FUZZ_CHECK(joined == without_separators, "the parameters joined are the tail without blanks");
  FUZZ_CHECK(CommandParam(0).length == 0, "there is no parameter 0");
  FUZZ_CHECK(CommandParam(static_cast<uint16_t>(count + 1)).length == 0,
             "past the last parameter is empty");
  FUZZ_CHECK(CommandParam(0xFFFF).length == 0, "a far parameter is empty");
}

// The arguments, NUL-separated as the host hands them over, joined by single
// blanks and cut at 127 bytes.
void CheckArguments(const std::string& bytes) {
  std::vector<std::string> args = {"lindra"};
  size_t start = 0;
  for (;;) {
    const size_t nul = bytes.find('\0', start);
    args.push_back(bytes.substr(start, nul == std::string::npos ? nul : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::string expected;
  for (size_t i = 1; i < args.size(); i++) expected += (i > 1 ? " " : "") + args[i];
  if (expected.size() > kMaxTail) expected.resize(kMaxTail);
  const std::string tail = host::CommandTail(static_cast<int>(args.size()), argv.data());
  FUZZ_CHECK(tail == expected, "the arguments join into the tail");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckSplit(bytes);
  CheckArguments(bytes);
  return 0;
}
