#include "runtime/text_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/dos_files.h"
#include "platform/posix/testing/failing_disk.h"
#include "runtime/system.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

// The lines of an input by the line rules, a byte at a time: a line runs to
// CR, Ctrl-Z or the end; CR and an LF right behind it end it; Ctrl-Z ends
// the input; 255 bytes of a line are kept.
Lines ModelLines(const std::string& bytes) {
  Lines lines;
  size_t i = 0;
  while (i < bytes.size() && bytes[i] != kCtrlZ) {
    size_t start = i;
    while (i < bytes.size() && bytes[i] != kCr && bytes[i] != kCtrlZ) i++;
    lines.push_back(bytes.substr(start, std::min<size_t>(i - start, 255)));
    if (i < bytes.size() && bytes[i] == kCr && ++i < bytes.size() && bytes[i] == kLf) i++;
  }
  return lines;
}

// A line of n bytes that differ from their neighbours, with no line end.
std::string Text(size_t n, char first = 'a') {
  std::string text;
  for (size_t i = 0; i < n; i++) text += static_cast<char>(first + i % 26);
  return text;
}

// Text files on real files in a temporary directory.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetFilesForTest();
    IOResultCode();
    char dir[] = "/tmp/lindra_text_file_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    StrAssign(name_, (dir_ + "/file").c_str());
  }
  void TearDown() override {
    host::ResetFilesForTest();
    unlink((dir_ + "/file").c_str());
    rmdir(dir_.c_str());
  }

  void Put(const std::string& bytes) { std::ofstream(dir_ + "/file", std::ios::binary) << bytes; }
  std::string Got() {
    std::ifstream in(dir_ + "/file", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every line of the file, read the way the conversion reads; no more
  // lines than bytes, should the reader stop moving on.
  Lines ReadAll(const std::string& bytes) {
    Put(bytes);
    OpenForReading(file_, name_);
    EXPECT_EQ(IOResultCode(), 0);
    Lines lines;
    while (lines.size() <= bytes.size() && !AtEndOfFile(file_)) {
      String line;
      ReadLineFrom(file_, line);
      lines.emplace_back(reinterpret_cast<const char*>(line.text), line.length);
    }
    CloseFile(file_);
    EXPECT_EQ(IOResultCode(), 0);
    return lines;
  }

  static String Str(const std::string& bytes) {
    String s;
    s.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), s.text);
    return s;
  }

  std::string dir_;
  String name_;
  TextFile file_;
};

// The reader takes 16 bytes at a time, and the last 16 of a block, or a
// byte at a time where a line starts in them or nears 255 bytes.  These
// lines put line ends and starts at every offset of a chunk and of a block.
TEST_F(TextFileTest, ReadsTheLinesOfTheRulesWhereverTheyFallInTheBlocks) {
  const size_t kLengths[] = {0,   1,   2,   15,  16,  17,  31,  70,  111, 112, 113, 127,
                             128, 129, 200, 238, 239, 240, 254, 255, 256, 300, 600};
  for (size_t lead = 0; lead < 130; lead++) {
    for (size_t n : kLengths) {
      std::string bytes = Text(lead, 'A') + "\r\n" + Text(n) + "\r\n" + Text(n, 'b') + "\r" +
                          Text(n, 'c') + "\n" + Text(n, 'd') + "\r\r\n" + Text(n, 'e');
      ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << "lead " << lead << ", lines of " << n;
    }
  }
}

TEST_F(TextFileTest, CtrlZEndsTheInputAtAnyOffset) {
  for (size_t at = 0; at < 300; at++) {
    std::string bytes = Text(300);
    bytes[at] = kCtrlZ;
    bytes += "\r\nafter\r\n";
    ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << "Ctrl-Z at " << at;
  }
}

// A short last block leaves bytes of the block before behind it in the
// buffer: line ends among them are not the file's, and nor is the end of
// those bytes, for a line that is being kept or one that has filled 255.
TEST_F(TextFileTest, BytesLeftInTheBufferFromTheBlockBeforeDoNotCount) {
  std::string ends = Text(128);
  for (size_t i = 3; i < ends.size(); i += 5) ends[i] = kCr;
  const std::string kBefore[] = {ends, Text(256), Text(300), Text(400)};
  for (const std::string& before : kBefore) {
    for (size_t tail = 1; tail < 40; tail++) {
      std::string bytes = before + Text(tail, 'A');
      ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << before.size() << " then " << tail;
    }
  }
}

// The writer moves short strings as 16 bytes and others with memcpy, and
// writes out each block that fills; every byte must arrive once, in order,
// wherever in the buffer a string starts.
TEST_F(TextFileTest, WritesEveryByteWhereverTheBufferStands) {
  const size_t kLengths[] = {0, 1, 2, 15, 16, 17, 100, 111, 112, 113, 126, 127, 128, 129, 255};
  for (size_t lead = 0; lead < 130; lead++) {
    for (size_t n : kLengths) {
      CreateForWriting(file_, name_);
      ASSERT_EQ(IOResultCode(), 0);
      WriteTo(file_, Str(Text(lead, 'A')));
      WriteTo(file_, Str(Text(n)));
      EndLineTo(file_);
      WriteTo(file_, Str(Text(n, 'b')));
      EndLineTo(file_);
      CloseFile(file_);
      ASSERT_EQ(IOResultCode(), 0);
      ASSERT_EQ(Got(), Text(lead, 'A') + Text(n) + "\r\n" + Text(n, 'b') + "\r\n")
          << "lead " << lead << ", string of " << n;
    }
  }
}

// The conversion checks I/O only after an operation that says it went to
// the system; one that failed must always say so.
TEST_F(TextFileTest, AnOperationThatFailsSaysItWentToTheSystem) {
  CreateForWriting(file_, name_);
  ASSERT_EQ(IOResultCode(), 0);
  host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kWrite, 70000, ENOSPC);
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 5; i++) {
    bool went = i % 3 == 2 ? EndLineTo(file_) : WriteTo(file_, Str(Text(i % 200)));
    if (IOResultCode() != 0) {
      ASSERT_TRUE(went) << "write " << i;
      failures++;
    }
  }
  EXPECT_GT(failures, 0);
  host::ResetFilesForTest();

  std::string bytes;
  for (int i = 0; i < 2000; i++) bytes += Text(i % 200) + "\r\n";
  Put(bytes);
  OpenForReading(file_, name_);
  ASSERT_EQ(IOResultCode(), 0);
  host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kRead, 70000, EIO);
  failures = 0;
  for (int i = 0; i < 2000 && failures < 5; i++) {
    AtEndOfFile(file_);
    if (IOResultCode() != 0) failures++;
    String line;
    bool went = ReadLineFrom(file_, line);
    if (IOResultCode() != 0) {
      ASSERT_TRUE(went) << "line " << i;
      failures++;
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
