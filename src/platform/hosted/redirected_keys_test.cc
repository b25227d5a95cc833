#include "platform/hosted/redirected_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace host {
namespace {

using Read = RedirectedKeys::Read;
using Got = RedirectedKeys::Got;

// An input read in the given pieces, one a read, then ended or failed.
class PieceInput {
 public:
  explicit PieceInput(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  Read failure_at_end;  // result kEnd unless set

  RedirectedKeys::ReadFunction Function() {
    return [this](uint8_t* buffer, size_t size) {
      Read r;
      if (next_ == pieces_.size()) return failure_at_end;
      std::string& piece = pieces_[next_];
      const size_t n = std::min(size, piece.size());
      std::copy_n(piece.data(), n, buffer);
      piece.erase(0, n);
      if (piece.empty()) next_++;
      r.result = Read::Result::kBytes;
      r.count = n;
      return r;
    };
  }
  size_t pieces_read() const { return next_; }

 private:
  std::vector<std::string> pieces_;
  size_t next_ = 0;
};

// The keys of text whose bytes are keys as they are, "\r" the Enter key.
std::vector<uint16_t> Keys(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char byte : text) keys.push_back(byte == '\r' ? kKeyEnter : static_cast<uint8_t>(byte));
  return keys;
}

std::vector<uint16_t> Take(RedirectedKeys& keys, size_t count) {
  std::vector<uint16_t> got;
  uint16_t key;
  while (got.size() < count && keys.Next(&key) == Got::kKey) got.push_back(key);
  return got;
}

TEST(RedirectedKeysTest, BytesInPiecesBecomeKeysThenEnterForEver) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<uint16_t> keys;
  };
  std::string long_chunk;  // lines of 99 characters up to the end of the first read
  while (long_chunk.size() < 4095) long_chunk += long_chunk.size() % 100 == 99 ? '\r' : 'x';
  const Case cases[] = {
      {"lines end in Enter", {"ab\r\ncd\ref\n"}, Keys("ab\rcd\ref\r")},
      {"CR LF split between reads", {"a\r", "\nb"}, Keys("a\rb")},
      {"CR LF across the read's whole chunk", {long_chunk + "\r\ny"}, Keys(long_chunk + "\ry")},
      {"LF CR is two line ends", {"\n\r"}, Keys("\r\r")},
      {"UTF-8 split between reads", {"\xc3", "\xa9"}, {0x0082}},
      {"UTF-8 box drawing", {"\xe2\x94\x80\xc2\xa3"}, {0x00C4, 0x009C}},
      {"no escape sequences, no Backspace mapping",
       {"\x7f\x08\x1b[A"},
       {0x007F, 0x0008, 0x001B, '[', 'A'}},
      {"00h and a scan code", {std::string("a\0", 2), "\x4b"}, {'a', 0x4B00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceInput input(c.pieces);
    RedirectedKeys keys(input.Function());
    std::vector<uint16_t> want = c.keys;
    want.insert(want.end(), 3, kKeyEnter);
    EXPECT_EQ(Take(keys, want.size()), want);
  }
}

// A line's keys come only once the line is whole.
TEST(RedirectedKeysTest, ALineComesWhenItIsWhole) {
  PieceInput input({"ab\ncd", "e\n"});
  RedirectedKeys keys(input.Function());
  EXPECT_EQ(Take(keys, 3), Keys("ab\r"));
  EXPECT_EQ(input.pieces_read(), 1u);
  EXPECT_EQ(Take(keys, 4), Keys("cde\r"));
}

TEST(RedirectedKeysTest, ARefusedLineEndsTheKeysBeforeAnyOfItsKeys) {
  for (const char* line :
       {"new\xe9.txt\n", "report\xe2\x82\xac.txt\n", "\xe2\x99\xaa\n", "ok\n\xc3"}) {
    SCOPED_TRACE(line);
    PieceInput input({line});
    RedirectedKeys keys(input.Function());
    uint16_t key;
    Got got;
    while ((got = keys.Next(&key)) == Got::kKey) EXPECT_NE(key, 0xE9);
    EXPECT_EQ(got, Got::kRefused);
    EXPECT_EQ(keys.Next(&key), Got::kRefused);  // for ever
    EXPECT_EQ(keys.ExitCode(), 1);
  }
  PieceInput input({"ok\n\xc3"});
  RedirectedKeys keys(input.Function());
  EXPECT_EQ(Take(keys, 10), Keys("ok\r"));
  EXPECT_EQ(keys.Message(), "keys, line 2: \"\\xC3\": \\xC3 is not UTF-8; no file was written");
}

// A read that fails ends the keys with its DOS error number, also in the
// middle of a line, which is never taken as if the input had ended there.
TEST(RedirectedKeysTest, AFailedReadEndsTheKeysWithItsErrorNumber) {
  PieceInput input({"in.txt\nou"});
  input.failure_at_end.result = Read::Result::kFailed;
  input.failure_at_end.error = 5;
  input.failure_at_end.reason = "Is a directory";
  RedirectedKeys keys(input.Function());
  EXPECT_EQ(Take(keys, 10), Keys("in.txt\r"));
  uint16_t key;
  EXPECT_EQ(keys.Next(&key), Got::kFailed);
  EXPECT_EQ(keys.Next(&key), Got::kFailed);
  EXPECT_EQ(keys.ExitCode(), 5);
  EXPECT_EQ(keys.Message(), "keys: Is a directory");
}

TEST(RedirectedKeysTest, AnInterruptedReadIsToldAndTheReadGoesOn) {
  int calls = 0;
  RedirectedKeys keys([&calls](uint8_t* buffer, size_t) {
    Read r;
    if (calls++ == 0) {
      r.result = Read::Result::kInterrupted;
    } else if (calls == 2) {
      buffer[0] = 'a';
      r.result = Read::Result::kBytes;
      r.count = 1;
    }
    return r;
  });
  uint16_t key = 0;
  EXPECT_EQ(keys.Next(&key), Got::kInterrupted);
  EXPECT_EQ(keys.Next(&key), Got::kKey);
  EXPECT_EQ(key, 'a');
}

}  // namespace
}  // namespace host
