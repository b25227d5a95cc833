#include "runtime/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace line_scan_detail {
uint32_t FindLineEndsPortable(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at);
#if defined(__SSE2__)
uint32_t FindLineEndsSse2(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at);
#endif
#if defined(__x86_64__)
uint32_t FindLineEndsAvx2(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at);
#endif
bool HasAvx2();
}  // namespace line_scan_detail

namespace {

using Finder = uint32_t (*)(const uint8_t*, uint32_t, uint8_t, uint32_t*);

struct FinderCase {
  const char* name;
  Finder find;
};

// Every pass this processor can run, and the one chosen for it.
std::vector<FinderCase> Finders() {
  std::vector<FinderCase> finders = {{"chosen", FindLineEnds},
                                     {"portable", line_scan_detail::FindLineEndsPortable}};
#if defined(__SSE2__)
  finders.push_back({"sse2", line_scan_detail::FindLineEndsSse2});
#endif
#if defined(__x86_64__)
  if (line_scan_detail::HasAvx2()) finders.push_back({"avx2", line_scan_detail::FindLineEndsAvx2});
#endif
  return finders;
}

// The places a byte at a time: the mark or a Ctrl-Z, up to and with the
// first Ctrl-Z; and where the lines stop.
std::vector<uint32_t> ModelEnds(const std::string& bytes, uint32_t end, uint8_t mark,
                                uint32_t* stop) {
  std::vector<uint32_t> at;
  *stop = end;
  for (uint32_t i = 0; i < end; i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == mark || b == kCtrlZ) at.push_back(i);
    if (b == kCtrlZ) {
      *stop = i;
      break;
    }
  }
  return at;
}

// A buffer of the end bytes under test, then bytes that look like line
// ends up to the next 64 and the slack, which must not count.
struct Block {
  explicit Block(const std::string& bytes) : text(bytes) {
    text.append(64 + kScanSlack, '\r');
    for (size_t i = bytes.size(); i < text.size(); i += 3) text[i] = i % 2 ? '\n' : '\x1a';
  }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(text.data()); }
  std::string text;
};

std::vector<uint32_t> Found(Finder find, const std::string& bytes, uint8_t mark, uint32_t* stop) {
  Block block(bytes);
  std::vector<uint32_t> at(bytes.size() + kEndsSlack + 1, 0xDEADBEEF);
  *stop = find(block.data(), static_cast<uint32_t>(bytes.size()), mark, at.data());
  std::vector<uint32_t> places;
  for (uint32_t p : at) {
    if (p == kPastAny) return places;
    places.push_back(p);
  }
  ADD_FAILURE() << "no kPastAny after the places";
  return places;
}

// A text of n bytes with no line end in it.
std::string Text(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; i++) text += static_cast<char>('a' + i % 26);
  return text;
}

// Every pass finds the model's places for one line end, or two, at every
// place of a block of every length up to three groups, for either mark.
TEST(LineScanTest, FindsEachLineEndAtEveryPlaceOfEveryLength) {
  for (const FinderCase& f : Finders()) {
    for (const char mark : {'\r', '\n'}) {
      for (uint32_t length = 1; length <= 3 * 64 + 1; length++) {
        for (uint32_t i = 0; i < length; i++) {
          for (const char second : {'\0', '\r', '\n', '\x1a'}) {
            std::string bytes = Text(length);
            bytes[i] = mark;
            if (second != '\0') bytes[(i * 7 + 5) % length] = second;
            uint32_t want_stop, stop;
            const std::vector<uint32_t> want =
                ModelEnds(bytes, length, static_cast<uint8_t>(mark), &want_stop);
            ASSERT_EQ(Found(f.find, bytes, static_cast<uint8_t>(mark), &stop), want)
                << f.name << ", length " << length << ", at " << i;
            ASSERT_EQ(stop, want_stop) << f.name << ", length " << length << ", at " << i;
          }
        }
      }
    }
  }
}

// Groups full of line ends (more than a step takes at once), and a Ctrl-Z
// that ends the places in a group that has more behind it.
TEST(LineScanTest, FindsDenseLineEndsAndStopsAtTheFirstCtrlZ) {
  const std::string kCases[] = {
      std::string(200, '\r'),
      std::string(130, '\n') + "ab\r\n",
      [] {
        std::string b;
        while (b.size() < 300) b += "a\r\n\r";
        return b;
      }(),
      std::string(70, '\r') + "\x1a" + std::string(70, '\r'),
      "\x1a" + std::string(100, '\r'),
      std::string(63, 'a') + "\x1a\r",
      std::string(64, '\r') + std::string(63, 'a') + "\x1a",
  };
  for (const FinderCase& f : Finders()) {
    for (const char mark : {'\r', '\n'}) {
      for (const std::string& bytes : kCases) {
        uint32_t want_stop, stop;
        const auto length = static_cast<uint32_t>(bytes.size());
        const std::vector<uint32_t> want =
            ModelEnds(bytes, length, static_cast<uint8_t>(mark), &want_stop);
        EXPECT_EQ(Found(f.find, bytes, static_cast<uint8_t>(mark), &stop), want) << f.name;
        EXPECT_EQ(stop, want_stop) << f.name;
      }
    }
  }
}

// The search from a place finds the first line end at or after it within
// the end bytes, whatever lies behind them.
TEST(LineScanTest, FindsTheNextLineEndFromEveryPlace) {
  for (const char mark : {'\r', '\n'}) {
    for (uint32_t length = 1; length <= 70; length++) {
      for (uint32_t i = 0; i < length; i++) {
        std::string bytes = Text(length);
        bytes[i] = (i % 3 == 0) ? '\x1a' : mark;
        const std::string other = mark == '\r' ? "\n" : "\r";
        if (length > 1) bytes[(i + 1) % length] = other[0];  // the other rule's mark is text
        Block block(bytes);
        for (uint32_t from = 0; from <= length; from++) {
          const uint32_t want = from <= i ? i : length;
          ASSERT_EQ(FindLineEnd(block.data(), from, length, static_cast<uint8_t>(mark)), want)
              << "length " << length << ", end at " << i << ", from " << from;
        }
      }
    }
  }
}

TEST(LineScanTest, FindsTheFirstLineEndOfAnyRule) {
  const struct {
    std::string bytes;
    uint32_t from, want;
  } kCases[] = {
      {"abc", 0, 3}, {"ab\ncd\r", 0, 2}, {"ab\rcd\n", 0, 2}, {"\x1a\n", 0, 0}, {"ab\ncd\r", 3, 5},
  };
  for (const auto& c : kCases) {
    Block block(c.bytes);
    EXPECT_EQ(FindFirstLineEnd(block.data(), c.from, static_cast<uint32_t>(c.bytes.size())), c.want)
        << c.bytes;
  }
}

// The one way past a line end, and the text before it.
TEST(LineScanTest, StepsPastALineEnd) {
  const struct {
    const char* what;
    std::string bytes;
    uint32_t at;
    uint32_t next;
    bool lf_pending;
  } kCases[] = {
      {"CR LF", "a\r\nb", 1, 3, false},     {"a lone CR", "a\rb", 1, 2, false},
      {"CR CR", "a\r\rb", 1, 2, false},     {"a CR last", "a\r", 1, 2, true},
      {"CR LF last", "a\r\n", 1, 3, false}, {"an LF", "a\nb", 1, 2, false},
      {"an LF last", "a\n", 1, 2, false},   {"a Ctrl-Z stays", "a\x1a\n", 1, 1, false},
  };
  for (const auto& c : kCases) {
    bool lf_pending = false;
    const auto* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(PastLineEnd(b, c.at, static_cast<uint32_t>(c.bytes.size()), &lf_pending), c.next)
        << c.what;
    EXPECT_EQ(lf_pending, c.lf_pending) << c.what;
  }
}

TEST(LineScanTest, UnixLinesLeaveTheCrOfTheirLineEndOut) {
  const struct {
    std::string bytes;
    uint32_t at;
    LineRule rule;
    uint32_t want;
  } kCases[] = {
      {"ab\r\n", 3, kLinesUnix, 2}, {"ab\n", 2, kLinesUnix, 2}, {"\r\n", 1, kLinesUnix, 0},
      {"ab\r\n", 2, kLinesDos, 2},  {"a\r\r", 2, kLinesDos, 2}, {"ab\r\x1a", 3, kLinesUnix, 3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TextBefore(reinterpret_cast<const uint8_t*>(c.bytes.data()), 0, c.at, c.rule), c.want)
        << c.bytes;
  }
}

}  // namespace
