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
uint32_t FindLineEndPortable(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark);
uint32_t FindFirstLineEndPortable(const uint8_t* buffer, uint32_t from, uint32_t end);
#if defined(__x86_64__)
uint32_t FindLineEndSse2(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark);
uint32_t FindFirstLineEndSse2(const uint8_t* buffer, uint32_t from, uint32_t end);
uint32_t FindLineEndAvx2(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark);
uint32_t FindFirstLineEndAvx2(const uint8_t* buffer, uint32_t from, uint32_t end);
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

using Search = uint32_t (*)(const uint8_t*, uint32_t, uint32_t, uint8_t);

struct SearchCase {
  const char* name;
  Search find;
  bool any;  // CR, LF and Ctrl-Z, whatever the mark
};

uint32_t FirstLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t) {
  return FindFirstLineEnd(buffer, from, end);
}
uint32_t FirstLineEndPortable(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t) {
  return line_scan_detail::FindFirstLineEndPortable(buffer, from, end);
}
#if defined(__x86_64__)
uint32_t FirstLineEndSse2(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t) {
  return line_scan_detail::FindFirstLineEndSse2(buffer, from, end);
}
uint32_t FirstLineEndAvx2(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t) {
  return line_scan_detail::FindFirstLineEndAvx2(buffer, from, end);
}
#endif

// Every search from a place that this processor can run, and the ones
// chosen for it.
std::vector<SearchCase> Searches() {
  std::vector<SearchCase> searches = {
      {"chosen", FindLineEnd, false},
      {"portable", line_scan_detail::FindLineEndPortable, false},
      {"chosen, any rule", FirstLineEnd, true},
      {"portable, any rule", FirstLineEndPortable, true},
  };
#if defined(__x86_64__)
  searches.push_back({"sse2", line_scan_detail::FindLineEndSse2, false});
  searches.push_back({"sse2, any rule", FirstLineEndSse2, true});
  if (line_scan_detail::HasAvx2()) {
    searches.push_back({"avx2", line_scan_detail::FindLineEndAvx2, false});
    searches.push_back({"avx2, any rule", FirstLineEndAvx2, true});
  }
#endif
  return searches;
}

// The first line end at or after from, a byte at a time.
uint32_t ModelSearch(const std::string& bytes, uint32_t from, uint32_t end, uint8_t mark,
                     bool any) {
  for (uint32_t i = from; i < end; i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == mark || b == kCtrlZ || (any && (b == kCr || b == kLf))) return i;
  }
  return end;
}

// Each search over a text of one byte value, every value: none is a line
// end but CR, LF (by its rule) and Ctrl-Z, and a line end at any place of
// the groups of 64 bytes that the vector searches take, from any place and
// to any end, is found, whatever lies past the end.
TEST(LineScanTest, FindsTheNextLineEndInTextOfEveryByteValue) {
  for (const SearchCase& s : Searches()) {
    for (int value = 0; value < 256; value++) {
      const auto v = static_cast<char>(value);
      for (const char mark : {'\r', '\n'}) {
        std::string plain(200, v);
        Block block(plain);
        for (uint32_t from : {0u, 1u, 15u, 31u, 63u, 64u, 65u}) {
          for (uint32_t end = from; end <= 200; end += 7) {
            ASSERT_EQ(s.find(block.data(), from, end, static_cast<uint8_t>(mark)),
                      ModelSearch(plain, from, end, static_cast<uint8_t>(mark), s.any))
                << s.name << ", byte " << value << ", from " << from << " to " << end;
          }
        }
      }
    }
  }
}

TEST(LineScanTest, FindsALineEndAtEveryPlaceOfTheVectorsAmongAnyBytes) {
  const char kFill[] = {'\0', '\x01', '\x09', '\x0b', '\x0c', '\x0e', '\x19', '\x1b', '\x1d',
                        ' ',  'a',    '\x7f', '\x80', '\x8a', '\x8d', '\x9a', '\xff'};
  const char kEnds[] = {'\r', '\n', '\x1a'};
  for (const SearchCase& s : Searches()) {
    for (const char fill : kFill) {
      for (const char mark : {'\r', '\n'}) {
        for (const char at_end : kEnds) {
          for (uint32_t at = 0; at < 140; at++) {
            std::string bytes(150, fill);
            bytes[at] = at_end;
            Block block(bytes);
            for (uint32_t from : {0u, at > 0 ? at - 1 : 0u, at, at + 1}) {
              for (uint32_t end : {at, at + 1, at + 2, 150u}) {
                if (end < from) continue;
                ASSERT_EQ(s.find(block.data(), from, end, static_cast<uint8_t>(mark)),
                          ModelSearch(bytes, from, end, static_cast<uint8_t>(mark), s.any))
                    << s.name << ", fill " << int(static_cast<uint8_t>(fill)) << ", end byte "
                    << int(at_end) << " at " << at << ", from " << from << " to " << end;
              }
            }
          }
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
