/*
 * Feeds whole byte strings through a KeyStream and compares the keys that come out, above all
 * where line ends and scan codes meet.
 */
#include "platform/dos/key_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

// Each call starts a fresh stream, so no case inherits a pending CR or 00h; key is read only after
// Feed returns true.
std::vector<uint16_t> Keys(const std::string& bytes) {
  KeyStream stream;
  std::vector<uint16_t> keys;
  for (char c : bytes) {
    uint16_t key;
    if (stream.Feed(static_cast<uint8_t>(c), &key)) keys.push_back(key);
  }
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> keys;
};

TEST(KeyStreamTest, TurnsTheBytesOfAFileIntoKeys) {
  // Strings holding a 00h give their length, or they would end at it. In CR 00h 48h LF the 00h
  // clears the remembered CR, so LF gives a second Enter.
  const Case cases[] = {
      {"each line end is one Enter", "a\r\nb\rc\nd", {'a', 0x0D, 'b', 0x0D, 'c', 0x0D, 'd'}},
      {"LF CR is two line ends", "\n\r", {0x0D, 0x0D}},
      {"CR CR LF is two line ends", "\r\r\n", {0x0D, 0x0D}},
      {"empty lines count", "\r\n\r\n", {0x0D, 0x0D}},
      {"00h takes the next byte as a scan code", std::string("x\0\x4By", 4), {'x', 0x4B00, 'y'}},
      {"a scan code of 0Dh is no Enter", std::string("\0\r\n", 3), {0x0D00, 0x0D}},
      {"a scan code of 00h", std::string("\0\0z", 3), {0x0000, 'z'}},
      {"a scan code between CR and LF keeps them apart",
       std::string("\r\0\x48\n", 4),
       {0x0D, 0x4800, 0x0D}},
      {"editing and high bytes are keys as they are", "\x08\x1B\x1A\xFA", {0x08, 0x1B, 0x1A, 0xFA}},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.name;
}

}  // namespace
}  // namespace dos
