#include "runtime/escape.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/fake_pc.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

namespace {

std::string Escape(const std::string& line, Escaping escaping) {
  // Sized by the promised bound, which is 1 for an empty line, so the check below also tests
  // EscapedMost.
  std::vector<uint8_t> out(EscapedMost(static_cast<uint32_t>(line.size())));
  bool outside = false;
  uint8_t* end = WriteEscaped(out.data(), reinterpret_cast<const uint8_t*>(line.data()),
                              static_cast<uint32_t>(line.size()), escaping, &outside);
  end = EndEscaped(end, &outside);
  EXPECT_LE(static_cast<size_t>(end - out.data()), out.size()) << "within EscapedMost";
  return std::string(reinterpret_cast<const char*>(out.data()), end - out.data());
}

bool Needs(const std::string& line, Escaping escaping) {
  // The bytes behind the line are ones that need escaping, so a test that counted any of them
  // would answer true for a plain line. They also cover the 15 bytes that may be read past the
  // end.
  std::string padded =
      line + std::string(16, '\'') + std::string(16, '"');  // read past, not counted
  return NeedsEscape(reinterpret_cast<const uint8_t*>(padded.data()),
                     static_cast<uint32_t>(line.size()), escaping);
}

// What each style's table makes of a line, inside the quotes that its
// prefix opens and its suffix closes.
TEST(EscapeTest, EachStyleEscapesByItsTable) {
  const struct {
    Escaping escaping;
    std::string line;
    std::string escaped;
  } kCases[] = {
      {kEscapeNone, "it's \"\x1b[0m\"", "it's \"\x1b[0m\""},
      {kEscapeNone, "", ""},
      {kEscapePpl, "say \"hi\"", "say \"\"hi\"\""},
      {kEscapePpl, "\"", "\"\""},
      {kEscapePpl, "it's\x1b[0m\x7f\t", "it's\x1b[0m\x7f\t"},
      {kEscapePascal, "it's\x1b[0m", "it''s'#27'[0m"},
      {kEscapePascal, "\x1b", "'#27'"},
      {kEscapePascal, "a\x1b", "a'#27'"},
      {kEscapePascal,
       "\x1b"
       "a",
       "'#27'a"},
      {kEscapePascal, std::string("\x00\x01\x09\x0a\x1f\x7f", 6), "'#0#1#9#10#31#127'"},
      {kEscapePascal, "''", "''''"},
      {kEscapePascal, "\x1b'", "'#27'''"},
      {kEscapePascal, "say \"hi\" \x80\xff", "say \"hi\" \x80\xff"},
      {kEscapePascal, " ~", " ~"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Escape(c.line, c.escaping), c.escaped) << c.line;
    // A line needs escaping just when its escaped form differs, so the quick test and the writer
    // are held to the same table.
    EXPECT_EQ(Needs(c.line, c.escaping), c.line != c.escaped) << c.line;
  }
}

// The test before the plain copy looks at every byte of a line, and at
// none behind it.
TEST(EscapeTest, FindsAByteThatNeedsEscapingAtEveryPlace) {
  for (const Escaping escaping : {kEscapePpl, kEscapePascal}) {
    const char kNeedy[] = {'"', '\'', '\x1b', '\x7f', '\x00'};
    for (char needy : kNeedy) {
      // PPL escapes only the double quote; Pascal escapes each of these bytes but that one.
      const bool needs = escaping == kEscapePpl ? needy == '"' : needy != '"';
      // Up to 70 bytes takes in four whole blocks of 16 and a partial fifth, with the needy byte
      // in each position of each.
      for (size_t length = 1; length <= 70; length++) {
        for (size_t at = 0; at < length; at++) {
          std::string line(length, 'x');
          line[at] = needy;
          ASSERT_EQ(Needs(line, escaping), needs) << length << " at " << at;
        }
        ASSERT_FALSE(Needs(std::string(length, 'x'), escaping));
      }
    }
  }
}

// The conversion's escaping in whole vectors, of either width.
using LineEscaper = uint8_t* (*)(uint8_t*, const uint8_t*, uint32_t);

template <Escaping kEscaping>
uint8_t* EscapeLine16(uint8_t* to, const uint8_t* from, uint32_t n) {
  return EscapeLine<16, kEscaping>(to, from, n);
}
#if defined(__x86_64__)
template <Escaping kEscaping>
[[gnu::target("avx2")]] uint8_t* EscapeLine32(uint8_t* to, const uint8_t* from, uint32_t n) {
  return EscapeLine<32, kEscaping>(to, from, n);
}
#endif

struct EscaperCase {
  const char* name;
  Escaping escaping;
  LineEscaper escape;
};

std::vector<EscaperCase> Escapers() {
  std::vector<EscaperCase> escapers = {
      {"PPL, 16", kEscapePpl, EscapeLine16<kEscapePpl>},
      {"Pascal, 16", kEscapePascal, EscapeLine16<kEscapePascal>},
  };
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    escapers.push_back({"PPL, 32", kEscapePpl, EscapeLine32<kEscapePpl>});
    escapers.push_back({"Pascal, 32", kEscapePascal, EscapeLine32<kEscapePascal>});
  }
#endif
  return escapers;
}

// The line escaped in whole vectors, read from a buffer whose bytes past it
// need escaping themselves, into one that holds other bytes: whatever the
// moves read and write past the line, the bytes up to the end it returns
// are what WriteEscaped writes.
std::string EscapeInVectors(const EscaperCase& e, const std::string& line) {
  std::string in = line + std::string(128 + 16, '\'') + std::string(128, '\x1b');
  for (size_t i = line.size(); i < in.size(); i += 3) in[i] = '"';
  std::vector<uint8_t> out(EscapedMost(static_cast<uint32_t>(line.size())) + 256, 0xEE);
  const uint8_t* end = e.escape(out.data(), reinterpret_cast<const uint8_t*>(in.data()),
                                static_cast<uint32_t>(line.size()));
  EXPECT_LE(static_cast<size_t>(end - out.data()), EscapedMost(static_cast<uint32_t>(line.size())));
  return std::string(reinterpret_cast<const char*>(out.data()), end - out.data());
}

// Needy bytes first and last, on both sides of every edge of a vector and
// of the fixed move, together and apart, in lines up to the 255 that a
// line keeps.
TEST(EscapeTest, EscapesInVectorsAsByteByByte) {
  const std::string kNeedy[] = {"'",    "\"",       "\x1b",  "\x7f",  std::string(1, '\0'),
                                "\x1f", "\x01\x02", "'\x1b", "\x1b'", "\"\"",
                                "''"};
  const uint32_t kLengths[] = {0,  1,  2,  15, 16,  17,  31,  32,  33,  63, 64,
                               65, 95, 96, 97, 127, 128, 129, 200, 254, 255};
  for (const EscaperCase& e : Escapers()) {
    for (const uint32_t n : kLengths) {
      const std::string plain = std::string(n, 'x');
      ASSERT_EQ(EscapeInVectors(e, plain), Escape(plain, e.escaping)) << e.name << ", " << n;
      for (const std::string& needy : kNeedy) {
        for (uint32_t at = 0; at + needy.size() <= n; at++) {
          std::string line = plain;
          line.replace(at, needy.size(), needy);
          ASSERT_EQ(EscapeInVectors(e, line), Escape(line, e.escaping))
              << e.name << ", line of " << n << ", " << int(needy[0]) << " at " << at;
          // And another needy byte far behind or ahead of it.
          line[(at + 37) % n] = needy[0];
          ASSERT_EQ(EscapeInVectors(e, line), Escape(line, e.escaping))
              << e.name << ", line of " << n << ", two at " << at;
        }
      }
    }
  }
}

// Lines of random bytes of every value, some nearly all needy.
TEST(EscapeTest, EscapesRandomLinesInVectorsAsByteByByte) {
  uint32_t seed = 1996;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  for (const EscaperCase& e : Escapers()) {
    for (int round = 0; round < 3000; round++) {
      const uint32_t n = next() % 256;
      const uint32_t needy_share = next() % 4;  // none, few, many, all
      std::string line;
      for (uint32_t i = 0; i < n; i++) {
        const uint32_t r = next() % 16;
        if (needy_share == 0 || r >= needy_share * 5) {
          line += static_cast<char>(0x20 + next() % 0x5F);  // printable, quotes aside below
          if (line.back() == '\'' || line.back() == '"') line.back() = 'q';
        } else {
          line += static_cast<char>(next() % 256);
        }
      }
      ASSERT_EQ(EscapeInVectors(e, line), Escape(line, e.escaping))
          << e.name << ", round " << round;
    }
  }
}

// ---- The stops of a run of lines ------------------------------------------------

// Where a run of lines stops, a byte at a time: a byte to escape or a CR,
// but an LF right behind a CR; then n.
std::vector<uint32_t> RunStopsByteByByte(const std::string& bytes, uint32_t n, Escaping escaping) {
  std::vector<uint32_t> stops;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    const bool after_cr = i > 0 && bytes[i - 1] == '\r';
    if (escaping == kEscapePascal ? (IsControlCode(b) || b == '\'') && !(b == '\n' && after_cr)
                                  : b == '"' || b == '\r') {
      stops.push_back(i);
    }
  }
  stops.push_back(n);
  return stops;
}

// Inline in each caller, which gives the width its instructions.
template <unsigned kWidth>
[[gnu::always_inline]] inline std::vector<uint32_t> RunStopsOf(const uint8_t* from, uint32_t n,
                                                               Escaping escaping) {
  constexpr uint32_t kBase = 1000;  // where from lies in its block
  std::vector<uint32_t> places(n + kEndsSlack);
  const uint32_t count = escaping == kEscapePpl
                             ? FindRunStops<kWidth, kEscapePpl>(from, n, kBase, places.data())
                             : FindRunStops<kWidth, kEscapePascal>(from, n, kBase, places.data());
  places.resize(count + 1);
  for (uint32_t& place : places) place -= kBase;
  return places;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::vector<uint32_t> RunStopsOf32(const uint8_t* from, uint32_t n,
                                                           Escaping escaping) {
  return RunStopsOf<32>(from, n, escaping);
}
#endif

// ---- The places of the bytes that lines escape ----------------------------------

// The bytes that lines under the DOS rule escape, a byte at a time: a byte
// to escape, but a CR or an LF right behind a CR; then the two marks past
// any place, and the number of CRs.
std::vector<uint32_t> EscapedPlacesByteByByte(const std::string& bytes, uint32_t n,
                                              Escaping escaping) {
  std::vector<uint32_t> places;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    const bool after_cr = i > 0 && bytes[i - 1] == '\r';
    if (escaping == kEscapePascal
            ? (IsControlCode(b) || b == '\'') && b != '\r' && !(b == '\n' && after_cr)
            : b == '"') {
      places.push_back(i);
    }
  }
  places.push_back(kPastAny);
  places.push_back(kPastAny);
  places.push_back(static_cast<uint32_t>(std::count(bytes.begin(), bytes.begin() + n, '\r')));
  return places;
}

// Inline in each caller, which gives the width its instructions.
template <unsigned kWidth>
[[gnu::always_inline]] inline std::vector<uint32_t> EscapedPlacesOf(const uint8_t* from, uint32_t n,
                                                                    Escaping escaping) {
  constexpr uint32_t kBase = 1000;  // where from lies in its block
  std::vector<uint32_t> places(n + kEndsSlack);
  uint32_t crs = 0;
  const uint32_t count =
      escaping == kEscapePpl
          ? FindEscapedPlaces<kWidth, kEscapePpl>(from, n, kBase, places.data(), &crs)
          : FindEscapedPlaces<kWidth, kEscapePascal>(from, n, kBase, places.data(), &crs);
  places.resize(count + 2);
  for (uint32_t i = 0; i < count; i++) places[i] -= kBase;
  places.push_back(crs);
  return places;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::vector<uint32_t> EscapedPlacesOf32(const uint8_t* from, uint32_t n,
                                                                Escaping escaping) {
  return EscapedPlacesOf<32>(from, n, escaping);
}
#endif

// The stops of a run and the places to escape of the n bytes at the front
// of bytes, by each width this processor has; the bytes behind the n count
// for nothing.
void ExpectStopsAndPlaces(const std::string& bytes, uint32_t n, Escaping escaping,
                          const std::string& what) {
  std::string padded = bytes.substr(0, n) + std::string(64, '\'') + std::string(64, '"');
  padded.replace(n, 1, "\n");  // an LF behind a CR last: no stop or place of the n
  const auto* from = reinterpret_cast<const uint8_t*>(padded.data());
  const std::vector<uint32_t> stops = RunStopsByteByByte(padded, n, escaping);
  const std::vector<uint32_t> places = EscapedPlacesByteByByte(padded, n, escaping);
  EXPECT_EQ(RunStopsOf<16>(from, n, escaping), stops) << what << ", 16 bytes at a time";
  EXPECT_EQ(EscapedPlacesOf<16>(from, n, escaping), places) << what << ", 16 bytes at a time";
#if defined(__x86_64__)
  if (VectorWidth() == 32) {
    EXPECT_EQ(RunStopsOf32(from, n, escaping), stops) << what << ", 32 bytes at a time";
    EXPECT_EQ(EscapedPlacesOf32(from, n, escaping), places) << what << ", 32 bytes at a time";
  }
#endif
}

// Every byte value at every place of two groups of 64 bytes, alone and
// behind a CR, in runs of lengths around the edges of the vectors and the
// groups; and runs of random bytes of every value, dense with CRs and LFs.
TEST(EscapeTest, FindsTheStopsOfARunAndThePlacesToEscapeAsByteByByte) {
  const uint32_t kLengths[] = {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};
  for (const Escaping escaping : {kEscapePascal, kEscapePpl}) {
    for (const uint32_t n : kLengths) {
      ExpectStopsAndPlaces(std::string(n, 'x'), n, escaping, "plain");
      for (uint32_t at = 0; at < n && at < 130; at++) {
        for (int value = 0; value < 256; value++) {
          std::string bytes(n, 'x');
          bytes[at] = static_cast<char>(value);
          const std::string what = "byte " + std::to_string(value) + " at " + std::to_string(at) +
                                   " of " + std::to_string(n);
          ExpectStopsAndPlaces(bytes, n, escaping, what);
          if (at > 0) {
            bytes[at - 1] = '\r';
            ExpectStopsAndPlaces(bytes, n, escaping, what + " behind a CR");
          }
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  uint32_t seed = 1996;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  const char kDense[] = {'\r', '\n', '\'', '"', 'x', '\x1a', '\x7f', '\0'};
  for (int round = 0; round < 2000; round++) {
    const uint32_t n = 1 + next() % 600;
    std::string bytes;
    for (uint32_t i = 0; i < n; i++) {
      bytes += round % 2 ? kDense[next() % 8] : static_cast<char>(next() % 256);
    }
    for (const Escaping escaping : {kEscapePascal, kEscapePpl}) {
      ExpectStopsAndPlaces(bytes, n, escaping, "round " + std::to_string(round));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// A pending write of the quotes outside goes across pieces of a line.
TEST(EscapeTest, ALineMayGoInPieces) {
  const std::string line = "ab\x1b\x1b'c\x01";
  // Both ends are included, so either piece may be empty. A split at 3 falls between the two ESCs:
  // the flag comes back true, and the second piece goes on with #27 and no new quote. The whole
  // line gives ab'#27#27'''c'#1'.
  for (size_t split = 0; split <= line.size(); split++) {
    std::vector<uint8_t> out(64);
    bool outside = false;
    const auto* from = reinterpret_cast<const uint8_t*>(line.data());
    uint8_t* end =
        WriteEscaped(out.data(), from, static_cast<uint32_t>(split), kEscapePascal, &outside);
    end = WriteEscaped(end, from + split, static_cast<uint32_t>(line.size() - split), kEscapePascal,
                       &outside);
    end = EndEscaped(end, &outside);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), end - out.data()),
              Escape(line, kEscapePascal))
        << split;
  }
}

// Free Pascal compiles the conversion of lines full of apostrophes and
// control codes into a program that prints every line back exactly.
TEST(EscapeTest, FreePascalPrintsEveryLineBack) {
  ASSERT_EQ(system("command -v fpc >/dev/null"), 0)
      << "Free Pascal is missing: apt-get install fp-compiler";
  // An array, not a pointer to a literal, because mkdtemp writes the name it made over the X's.
  char dir_template[] = "/tmp/lindra_pascal_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  // Every byte but CR (a line end) and Ctrl-Z (the input's end).
  std::string every_byte;
  for (int b = 0; b < 256; b++) {
    if (b != '\r' && b != 0x1A) every_byte += static_cast<char>(b);
  }
  // No line is longer than 255 characters, the most a line keeps. Lines of nothing but quotes or
  // codes grow the most: 255 ESCs become 255 times #27 between two quotes.
  const std::vector<std::string> lines = {
      "it's\x1b[0m",
      "",
      "'",
      "''",
      std::string(255, '\''),
      std::string(255, '\x1b'),
      every_byte.substr(0, 255),
      every_byte.substr(100),
      "\x1b[1;33mDon't forget\x1b[0m\x07",
      "tab\there, LF\nthere, DEL\x7f",
      "\"quoted\" \xc4\xc4\xcd\xba",
  };
  std::string input;
  std::string want;
  for (const std::string& line : lines) {
    // CR LF ends the input lines, since some of them hold a lone LF as text. The compiled
    // program's WriteLn ends its lines with LF alone.
    input += line + "\r\n";
    want += line + "\n";
  }
  fake::Start().PutFile("in.txt", input);
  IOResultCode();
  static TextFile in, out;  // big: kept out of the stack
  static Conversion conversion;
  String in_name, out_name, prefix, suffix;
  StrAssign(in_name, "in.txt");
  StrAssign(out_name, "lines.inc");
  StrAssign(prefix, "WriteLn('");
  StrAssign(suffix, "');");
  // The prefix ends inside an open literal and the suffix starts by closing it, as the escaping
  // expects: a lone ESC becomes WriteLn(''#27'');
  SetConversion(conversion, prefix, suffix, kEscapePascal);
  OpenForReading(in, in_name);
  CreateForWriting(out, out_name);
  ASSERT_EQ(IOResultCode(), 0);
  while (!AtEndOfFile(in)) ConvertLines(in, out, conversion, ~uint32_t{0});
  CloseFile(in);
  CloseFile(out);
  ASSERT_EQ(IOResultCode(), 0);
  EXPECT_EQ(in.cut_lines, 0u);
  // The converted file exists only on the fake machine, and the compiler needs it on the real
  // disk.
  const std::string source = fake::Pc().File("lines.inc");
  std::ofstream(dir + "/lines.inc", std::ios::binary) << source;

  // The converted lines are whole statements, so including them between begin and end makes the
  // program.
  std::ofstream(dir + "/lines.pas") << "program Lines;\nbegin\n{$I lines.inc}\nend.\n";
  const std::string compile = "cd " + dir + " && fpc -v0 lines.pas >compile.log 2>&1";
  ASSERT_EQ(system(compile.c_str()), 0) << "the output does not compile:\n" << source;
  ASSERT_EQ(system(("cd " + dir + " && ./lines >printed.txt").c_str()), 0);
  std::ifstream printed(dir + "/printed.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), want) << source;
  // Reached also when the comparison above fails, as EXPECT goes on; a failed ASSERT returns
  // earlier and leaves the directory with its compile log.
  system(("rm -rf " + dir).c_str());
}

}  // namespace
