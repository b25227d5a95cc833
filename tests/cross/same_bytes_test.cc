// The program built for another machine against the build machine's own,
// on the same input: every style must give the same exit code, transcript
// and output bytes.  The input mixes what the line reader's fast paths look
// at: bytes around 20h, CR, LF and NUL, bytes with the high bit set (among
// them CR and Ctrl-Z with it: char is unsigned on ARM, signed on x86), lines
// longer than the 255 bytes kept, and lines across every edge of the file
// buffer; then a Ctrl-Z with bytes behind it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <random>
#include <string>
#include <vector>

#include "folder.h"
#include "program.h"

namespace e2e {
namespace {

std::string MixedInput() {
  const std::string edges("\x00\x09\x0A\x0C\x0E\x19\x1B\x1F\x20\x21\x7F\x80\x8D\x9A\xA0\xFF", 16);
  const std::string ends[] = {"\r\n", "\r", "\n", "\r\r\n", "\n\r"};
  std::mt19937 random(1996);
  std::string bytes;
  while (bytes.size() < (4u << 20)) {
    size_t length = random() % 300;
    for (size_t i = 0; i < length; i++) {
      unsigned kind = random() % 8;
      if (kind < 5) {
        bytes += static_cast<char>(' ' + random() % 95);
      } else if (kind < 7) {
        bytes += edges[random() % edges.size()];
      } else {
        bytes += static_cast<char>(0x80 + random() % 0x80);
      }
    }
    bytes += ends[random() % 5];
  }
  return bytes + "last line\x1A" + "behind the end\r\n";
}

// s as one word for the shell.
std::string Quoted(const std::string& s) {
  std::string word = "'";
  for (char c : s) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

struct Conversion {
  int code = -1;
  std::string transcript, errors, output;
};

// Runs command in folder with keys piped in, as a batch run would.
Conversion Convert(const Folder& folder, const std::vector<std::string>& command,
                   const std::string& keys) {
  folder.Write("keys", keys);
  std::string line = "cd " + Quoted(folder.Path()) + " &&";
  for (const std::string& word : command) line += " " + Quoted(word);
  line += " <keys >transcript 2>errors";
  int status = system(line.c_str());
  Conversion run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.transcript = folder.Read("transcript");
  run.errors = folder.Read("errors");
  run.output = folder.Read("out.txt");
  return run;
}

::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  if (i == a.size() && i == b.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << i;
}

TEST(SameBytesTest, EveryStyleWritesWhatTheBuildMachinesProgramWrites) {
  const std::string input = MixedInput();
  for (const char* style : {"-P", "-PL", "-S", "-SL", "-SF", "-SFL", "-U"}) {
    const std::string keys =
        std::string(style) == "-U" ? "<<\n>>\nin.txt\nout.txt\n" : "in.txt\nout.txt\n";
    Folder here, there;
    here.Write("in.txt", input);
    there.Write("in.txt", input);
    Conversion built = Convert(here, LindraCommand({style}), keys);
    Conversion reference = Convert(there, {LINDRA_REFERENCE, style}, keys);
    EXPECT_EQ(built.code, 0) << style;
    EXPECT_EQ(built.code, reference.code) << style;
    EXPECT_EQ(built.transcript, reference.transcript) << style;
    EXPECT_EQ(built.errors, reference.errors) << style;
    // Read to the Ctrl-Z, and no further.
    EXPECT_NE(built.output.find("last line"), std::string::npos) << style;
    EXPECT_EQ(built.output.find("behind the end"), std::string::npos) << style;
    EXPECT_TRUE(SameBytes(built.output, reference.output)) << style;
  }
}

}  // namespace
}  // namespace e2e
