#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosted/dos_files.h"
#include "platform/pc.h"
#include "platform/posix/testing/failing_disk.h"

namespace host {
namespace {

constexpr uint16_t kBlock = 128;  // what a text file asks for at a time

std::string Reason(int error) { return strerror(error); }

// A byte pattern that does not repeat at 128 bytes or at 64 KiB, so that a
// block written or read twice, or skipped, shows.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFilesForTest();
    std::string pattern = ::testing::TempDir() + "dos_files_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir_ = pattern;
  }

  void TearDown() override {
    ResetFilesForTest();
    // Give back what a test took away, or the tree could not be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      if (!entry.is_symlink()) chmod(entry.path().c_str(), 0755);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void PutHostFile(const std::string& name, const std::string& content) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
  }

  std::string HostFile(const std::string& name) const {
    std::ifstream in(name[0] == '/' ? name : Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Writes bytes in calls of `chunk` bytes; returns the first failure.
  static uint16_t WriteAll(uint16_t handle, const std::vector<uint8_t>& bytes, uint32_t chunk) {
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, bytes.size() - at));
      uint32_t written = 0;
      if (uint16_t e = FileWrite(handle, bytes.data() + at, n, &written)) return e;
      EXPECT_EQ(n, written);
    }
    return 0;
  }

  // Reads to the end in calls of `chunk` bytes; *error gets the failure
  // that stopped it, if any.
  static std::vector<uint8_t> ReadAll(uint16_t handle, uint32_t chunk, uint16_t* error) {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> block(chunk);
    for (;;) {
      uint32_t got = 0;
      *error = FileRead(handle, block.data(), chunk, &got);
      if (*error != 0 || got == 0) return bytes;
      bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    }
  }

  std::string dir_;
};

TEST_F(DosFilesTest, OpenAndCreateFailuresTellFileFromPath) {
  PutHostFile("plain", "x");
  ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
  ASSERT_EQ(0, symlink("loop", Path("loop").c_str()));
  const std::string long_name(300, 'n');
  const struct {
    std::string name;
    uint16_t open;
    uint16_t create;  // 0: the file is made
  } kCases[] = {
      {"missing.txt", 2, 0},
      {"sub/missing.txt", 2, 0},
      {"nodir/missing.txt", 3, 3},
      {"nodir/deeper/missing.txt", 3, 3},
      {"plain/under_a_file", 3, 3},
      {"sub", 5, 5},
      {long_name, 3, 3},
      {"loop", 3, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    const std::string name = Path(c.name);
    uint16_t handle = 99;
    EXPECT_EQ(c.open, FileOpen(name, &handle));
    EXPECT_EQ(0, handle);
    EXPECT_EQ(0u, LastFileFailure().rfind(name + ": ", 0)) << LastFileFailure();
    EXPECT_EQ(c.create, FileCreate(name, &handle));
    if (c.create == 0) {
      EXPECT_EQ(0, FileClose(handle));
    }
  }
}

TEST_F(DosFilesTest, FailureNamesTheFileAsGivenAndTheHostReason) {
  EXPECT_EQ("", LastFileFailure());
  uint16_t handle;
  const std::string name = Path("MISSING \xc3\xa9.TXT");
  EXPECT_EQ(2, FileOpen(name, &handle));
  EXPECT_EQ(name + ": " + Reason(ENOENT), LastFileFailure());
  ASSERT_EQ(0, mkdir(Path("DIR").c_str(), 0755));
  EXPECT_EQ(5, FileOpen(Path("DIR"), &handle));
  EXPECT_EQ(Path("DIR") + ": " + Reason(EISDIR), LastFileFailure());
}

TEST_F(DosFilesTest, PermissionsDenyAccess) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not deny anything to root";
  PutHostFile("secret", "x");
  ASSERT_EQ(0, chmod(Path("secret").c_str(), 0));
  ASSERT_EQ(0, mkdir(Path("locked").c_str(), 0555));
  uint16_t handle;
  EXPECT_EQ(5, FileOpen(Path("secret"), &handle));
  EXPECT_EQ(Path("secret") + ": " + Reason(EACCES), LastFileFailure());
  EXPECT_EQ(5, FileCreate(Path("locked/new"), &handle));
  EXPECT_FALSE(std::filesystem::exists(Path("locked/new")));
}

// Creating the output over a file the program holds would destroy the input
// it is about to read; every name of that file must be refused.
TEST_F(DosFilesTest, CreateRefusesAFileThatAHandleHolds) {
  const std::string content = "keep me\r\n";
  PutHostFile("input", content);
  ASSERT_EQ(0, symlink(Path("input").c_str(), Path("symlink").c_str()));
  ASSERT_EQ(0, link(Path("input").c_str(), Path("hardlink").c_str()));
  const char* const kAliases[] = {"input", "symlink", "hardlink", "./input", "../"};
  uint16_t input;
  ASSERT_EQ(0, FileOpen(Path("input"), &input));
  for (std::string alias : kAliases) {
    if (alias == "../") alias += std::filesystem::path(dir_).filename().string() + "/input";
    SCOPED_TRACE(alias);
    uint16_t handle = 99;
    EXPECT_EQ(5, FileCreate(Path(alias), &handle));
    EXPECT_EQ(0, handle);
    EXPECT_EQ(Path(alias) + ": the output is the input file", LastFileFailure());
    EXPECT_EQ(content, HostFile("input"));
  }
  // The input still reads whole.
  uint16_t error;
  std::vector<uint8_t> read = ReadAll(input, kBlock, &error);
  EXPECT_EQ(0, error);
  EXPECT_EQ(content, std::string(read.begin(), read.end()));
  // Once it is closed, the name is free to be emptied.
  ASSERT_EQ(0, FileClose(input));
  uint16_t output;
  ASSERT_EQ(0, FileCreate(Path("symlink"), &output));
  EXPECT_EQ(0, FileClose(output));
  EXPECT_EQ("", HostFile("input"));
}

// The input may be the output too only when it holds nothing to spoil: a
// character device that is no terminal.  A terminal, a FIFO and a regular
// file are the input file.
TEST_F(DosFilesTest, CreateOverTheInputIsRefusedUnlessItHoldsNothing) {
  PutHostFile("file", "keep me\r\n");
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  // Both ends of the FIFO open, so that opening it for reading or writing
  // does not wait.
  const int fifo = open(Path("fifo").c_str(), O_RDWR);
  ASSERT_GE(fifo, 0);
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(0, grantpt(terminal));
  ASSERT_EQ(0, unlockpt(terminal));
  const struct {
    std::string name;
    uint16_t create;
  } kCases[] = {
      {"/dev/null", 0},  {"/dev/zero", 0},  {ptsname(terminal), 5},
      {Path("fifo"), 5}, {Path("file"), 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    uint16_t input, output = 99;
    ASSERT_EQ(0, FileOpen(c.name, &input));
    EXPECT_EQ(c.create, FileCreate(c.name, &output));
    if (c.create == 0) {
      EXPECT_EQ(0, FileClose(output));
    } else {
      EXPECT_EQ(0, output);
      EXPECT_EQ(c.name + ": the output is the input file", LastFileFailure());
    }
    EXPECT_EQ(0, FileClose(input));
  }
  EXPECT_EQ("keep me\r\n", HostFile("file"));
  close(terminal);
  close(fifo);
}

// A program that names all its inputs at once holds each for the whole
// run: no output, created or put in place, may be one of them by any name,
// while no handle has it open.
TEST_F(DosFilesTest, AnInputOfTheRunIsHeldByEveryNameUntilTheEnd) {
  PutHostFile("input", "keep me\r\n");
  PutHostFile("other", "other\r\n");
  ASSERT_EQ(0, symlink(Path("input").c_str(), Path("symlink").c_str()));
  ASSERT_EQ(0, link(Path("input").c_str(), Path("hardlink").c_str()));
  ASSERT_EQ(0, FileHoldInput(Path("symlink")));
  EXPECT_EQ(2, FileHoldInput(Path("missing")));
  EXPECT_EQ(3, FileHoldInput(Path("missing/input")));
  const struct {
    const char* name;
    uint16_t check;
  } kCases[] = {
      {"input", 5}, {"symlink", 5}, {"hardlink", 5}, {"./input", 5},
      {"other", 0}, {"missing", 0}, {"dangling", 0},
  };
  ASSERT_EQ(0, symlink(Path("gone").c_str(), Path("dangling").c_str()));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.check, FileCheckOutput(Path(c.name)));
    uint16_t handle = 99;
    EXPECT_EQ(c.check, FileCreate(Path(c.name), &handle));
    if (c.check == 0) {
      EXPECT_EQ(0, FileClose(handle));
    } else {
      EXPECT_EQ(Path(c.name) + ": the output is one of the run's inputs", LastFileFailure());
    }
  }
  EXPECT_EQ("keep me\r\n", HostFile("input"));
  // An input opened and closed again stays held.
  uint16_t input;
  ASSERT_EQ(0, FileOpen(Path("input"), &input));
  ASSERT_EQ(0, FileClose(input));
  EXPECT_EQ(5, FileCheckOutput(Path("hardlink")));
}

TEST_F(DosFilesTest, CreateRefusesAFileBeingWritten) {
  uint16_t first, second;
  ASSERT_EQ(0, FileCreate(Path("out"), &first));
  uint32_t written;
  ASSERT_EQ(0, FileWrite(first, reinterpret_cast<const uint8_t*>("abc"), 3, &written));
  EXPECT_EQ(5, FileCreate(Path("out"), &second));
  EXPECT_EQ(0, FileClose(first));
  EXPECT_EQ("abc", HostFile("out"));
}

TEST_F(DosFilesTest, CreateEmptiesAnExistingFile) {
  PutHostFile("old", std::string(100000, 'x'));
  uint16_t handle;
  ASSERT_EQ(0, FileCreate(Path("old"), &handle));
  EXPECT_EQ(0, FileClose(handle));
  EXPECT_EQ("", HostFile("old"));
}

struct Chunks {
  uint32_t write;
  uint32_t read;
};

class DosFilesRoundTripTest : public DosFilesTest, public ::testing::WithParamInterface<Chunks> {};

// Calls of every size, crossing the 64 KiB buffer at odd places, must give
// back exactly the bytes written; whole 64 KiB blocks, as text files move
// them, go past the buffer, also after and before smaller calls.
TEST_P(DosFilesRoundTripTest, GivesBackExactlyTheBytesWritten) {
  const std::vector<uint8_t> bytes = Pattern(200000);
  uint16_t handle;
  ASSERT_EQ(0, FileCreate(Path("data"), &handle));
  ASSERT_EQ(0, WriteAll(handle, bytes, GetParam().write));
  ASSERT_EQ(0, FileClose(handle));
  // Compared as a whole: a dump of 200000 bytes would say nothing.
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == HostFile("data"));

  ASSERT_EQ(0, FileOpen(Path("data"), &handle));
  uint16_t error;
  EXPECT_TRUE(bytes == ReadAll(handle, GetParam().read, &error));
  EXPECT_EQ(0, error);
  EXPECT_EQ(0, FileClose(handle));
  EXPECT_EQ("", LastFileFailure());
}

INSTANTIATE_TEST_SUITE_P(CallSizes, DosFilesRoundTripTest,
                         ::testing::Values(Chunks{128, 128}, Chunks{1, 65535}, Chunks{65535, 1},
                                           Chunks{100, 127}, Chunks{65535, 65535},
                                           Chunks{4093, 300}, Chunks{65536, 65536},
                                           Chunks{65536, 100}, Chunks{100, 65536},
                                           Chunks{65536, 65537}, Chunks{131072, 65536}));

// `full` whole blocks, then the rest, then the end.
std::vector<uint16_t> Gots(size_t full, uint16_t rest) {
  std::vector<uint16_t> gots(full, kBlock);
  gots.push_back(rest);
  gots.push_back(0);
  return gots;
}

// A FIFO (as a pipe or a terminal) gives what has arrived, as a DOS read
// from a device does: a last line and a Ctrl-Z that come alone end the
// input without waiting for bytes that may never come.  Today the first
// read waits until 128 bytes or the end have come.
TEST_F(DosFilesTest, ReadsFromAFifoGiveWhatHasArrived) {
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  const int writer = open(Path("fifo").c_str(), O_RDWR);  // waits for no reader
  ASSERT_GE(writer, 0);
  uint16_t handle;
  ASSERT_EQ(0, FileOpen(Path("fifo"), &handle));
  ASSERT_EQ(3, write(writer, "ab\x1a", 3));
  std::thread later([writer] {
    usleep(300 * 1000);
    EXPECT_EQ(3, write(writer, "def", 3));
    close(writer);
  });
  std::vector<uint8_t> block(kBlock);
  std::vector<std::string> reads;
  for (;;) {
    uint32_t got = 0;
    ASSERT_EQ(0, FileRead(handle, block.data(), kBlock, &got));
    if (got == 0) break;
    reads.emplace_back(block.begin(), block.begin() + got);
  }
  later.join();
  EXPECT_EQ((std::vector<std::string>{"ab\x1a", "def"}), reads);
  EXPECT_EQ(0, FileClose(handle));
}

TEST_F(DosFilesTest, ReadsComeUpShortOnlyAtTheEnd) {
  const struct {
    size_t size;
    std::vector<uint16_t> gots;  // of successive 128-byte reads
  } kCases[] = {
      {0, {0, 0}},
      {5, {5, 0, 0}},
      {128, {128, 0, 0}},
      {129, {128, 1, 0}},
      {65536 + 64, Gots(512, 64)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> bytes = Pattern(c.size);
    PutHostFile("f", std::string(bytes.begin(), bytes.end()));
    uint16_t handle;
    ASSERT_EQ(0, FileOpen(Path("f"), &handle));
    std::vector<uint8_t> block(kBlock);
    for (uint16_t expected : c.gots) {
      uint32_t got = 999;
      EXPECT_EQ(0, FileRead(handle, block.data(), kBlock, &got));
      EXPECT_EQ(expected, got);
    }
    EXPECT_EQ(0, FileClose(handle));
  }
}

int g_host_calls = 0;
void CountHostCall() { g_host_calls++; }

// A text file moves whole blocks: a 200000-byte file costs one host call a
// block, and each of them lets the display catch up.
TEST_F(DosFilesTest, ActivityHookSeesOneHostCallPerBlock) {
  const std::vector<uint8_t> bytes = Pattern(200000);
  SetFileActivityHook(&CountHostCall);
  g_host_calls = 0;
  uint16_t handle;
  ASSERT_EQ(0, FileCreate(Path("data"), &handle));
  ASSERT_EQ(0, WriteAll(handle, bytes, kFileBlock));
  ASSERT_EQ(0, FileClose(handle));
  EXPECT_EQ(4, g_host_calls);  // three whole blocks and the rest

  g_host_calls = 0;
  ASSERT_EQ(0, FileOpen(Path("data"), &handle));
  uint16_t error;
  ReadAll(handle, kFileBlock, &error);
  EXPECT_GE(g_host_calls, 4);
  EXPECT_LE(g_host_calls, 6);
  ASSERT_EQ(0, FileClose(handle));

  SetFileActivityHook(nullptr);
  g_host_calls = 0;
  ASSERT_EQ(0, FileOpen(Path("data"), &handle));
  ReadAll(handle, kFileBlock, &error);
  EXPECT_EQ(0, g_host_calls);
  EXPECT_EQ(0, FileClose(handle));
}

class DosFilesFullDiskTest : public DosFilesTest {
 protected:
  void SetUp() override {
    DosFilesTest::SetUp();
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  }
};

// A full disk fails the write that meets it, and the close, which still
// frees the handle.
TEST_F(DosFilesFullDiskTest, SmallOutputFailsAtTheWriteAndTheClose) {
  uint16_t handle;
  ASSERT_EQ(0, FileCreate("/dev/full", &handle));
  EXPECT_EQ(101, WriteAll(handle, Pattern(10 * kBlock), kBlock));
  EXPECT_EQ(101, FileClose(handle));
  EXPECT_EQ("/dev/full: " + Reason(ENOSPC), LastFileFailure());
  EXPECT_EQ(6, FileClose(handle));
}

TEST_F(DosFilesFullDiskTest, LaterWritesAndTheCloseFailAsTheFirstDid) {
  uint16_t handle;
  ASSERT_EQ(0, FileCreate("/dev/full", &handle));
  const std::vector<uint8_t> block = Pattern(kBlock);
  int failed_at = -1;
  for (int i = 0; i < 600 && failed_at < 0; i++) {
    uint32_t written;
    uint16_t e = FileWrite(handle, block.data(), kBlock, &written);
    if (e != 0) {
      EXPECT_EQ(101, e);
      failed_at = i;
    }
  }
  EXPECT_EQ(0, failed_at);
  // The file is missing bytes now: later writes and the close say so too.
  uint32_t written;
  EXPECT_EQ(101, FileWrite(handle, block.data(), kBlock, &written));
  EXPECT_EQ(101, FileClose(handle));
  EXPECT_EQ("/dev/full: " + Reason(ENOSPC), LastFileFailure());
}

TEST_F(DosFilesTest, WriteFaultKeepsWhatWasStoredAndFailsWithItsNumber) {
  const struct {
    int error;
    uint16_t dos;
  } kCases[] = {{ENOSPC, 101}, {EIO, 162}, {EROFS, 150}};
  const std::vector<uint8_t> bytes = Pattern(100000);
  for (const auto& c : kCases) {
    SCOPED_TRACE(Reason(c.error));
    uint16_t handle;
    ASSERT_EQ(0, FileCreate(Path("out"), &handle));
    SetFileFaultForTest(handle, FileFaultOp::kWrite, 70000, c.error);
    // The first block fits; the second is cut short on the writer's
    // thread, and the close tells the failure.
    EXPECT_EQ(0, WriteAll(handle, bytes, kFileBlock));
    EXPECT_EQ(c.dos, FileClose(handle));
    EXPECT_EQ(Path("out") + ": " + Reason(c.error), LastFileFailure());
    SetFileFaultForTest(kAnyFileHandle, FileFaultOp::kWrite, 0, 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 70000), HostFile("out"));
  }
}

// The blocks of a disk file after its first are written on a thread of
// their own while the program goes on: a write that fails there is told by
// a later write of the program, each write after it fails the same way,
// the close too, and nothing handed over behind the failed write reaches
// the file.  The file holds every byte before the failure, in order.
TEST_F(DosFilesTest, AFailedWriteOfTheWriterIsToldByALaterWriteAndTheClose) {
  const std::vector<uint8_t> bytes = Pattern(64 * kFileBlock);
  const long kFailAt = 5 * kFileBlock + 1234;
  uint16_t handle;
  ASSERT_EQ(0, FileCreate(Path("out"), &handle));
  SetFileFaultForTest(handle, FileFaultOp::kWrite, kFailAt, ENOSPC);
  size_t told_at = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += kFileBlock) {
    uint32_t written = 0;
    const uint16_t e = FileWrite(handle, bytes.data() + at, kFileBlock, &written);
    if (e != 0) {
      EXPECT_EQ(101, e);
      told_at = at;
      break;
    }
  }
  EXPECT_GT(told_at, static_cast<size_t>(kFailAt)) << "told before the write failed";
  EXPECT_LT(told_at, bytes.size()) << "a write tells it before the ring has gone round many times";
  uint32_t written = 0;
  EXPECT_EQ(101, FileWrite(handle, bytes.data(), kFileBlock, &written));
  EXPECT_EQ(0u, written);
  EXPECT_EQ(101, FileClose(handle));
  EXPECT_EQ(Path("out") + ": " + Reason(ENOSPC), LastFileFailure());
  SetFileFaultForTest(kAnyFileHandle, FileFaultOp::kWrite, 0, 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + kFailAt), HostFile("out"));
}

// A run that ends without closing its output (a run-time error) first has
// every block handed over written.
TEST_F(DosFilesTest, FinishingTheWritesWritesEveryBlockHandedOver) {
  const std::vector<uint8_t> bytes = Pattern(10 * kFileBlock + 5);
  uint16_t handle;
  ASSERT_EQ(0, FileCreate(Path("out"), &handle));
  EXPECT_EQ(0, WriteAll(handle, bytes, kFileBlock));
  FileFinishWrites();
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == HostFile("out"));
  EXPECT_EQ(0, FileClose(handle));
}

// What a disk file's writer writes arrives whole and in order, whatever
// the size of the writes.
TEST_F(DosFilesTest, TheWriterWritesEveryByteInOrder) {
  const std::vector<uint8_t> bytes = Pattern(40 * kFileBlock + 777);
  for (const uint32_t chunk : {kFileBlock, kFileBlock / 2 + 3, uint32_t{100}}) {
    uint16_t handle;
    ASSERT_EQ(0, FileCreate(Path("out"), &handle));
    EXPECT_EQ(0, WriteAll(handle, bytes, chunk));
    EXPECT_EQ(0, FileClose(handle));
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == HostFile("out")) << chunk;
  }
}

// The bytes read before a host failure still arrive; the failure comes with
// the next read.
// A replacing output takes its name's place at a close after a complete
// write, and only then: a close after a failed write and a discard leave
// the file as it was, with no temporary file beside it.  Once in place it
// is held for the run, so that no later output replaces it.
TEST_F(DosFilesTest, AReplacingOutputTakesItsPlaceOnlyWhenComplete) {
  enum class End { kClose, kFailedWrite, kDiscard };
  const std::vector<uint8_t> bytes = Pattern(3 * kFileBlock + 100);
  for (const End end : {End::kClose, End::kFailedWrite, End::kDiscard}) {
    SCOPED_TRACE(static_cast<int>(end));
    ResetFilesForTest();
    PutHostFile("out", "old\n");
    uint16_t handle;
    ASSERT_EQ(0, FileCreateReplacing(Path("out"), &handle));
    EXPECT_EQ("old\n", HostFile("out")) << "replaced before the close";
    if (end == End::kFailedWrite) SetFileFaultForTest(handle, FileFaultOp::kWrite, 70000, EIO);
    const uint16_t written = WriteAll(handle, bytes, kFileBlock);
    if (end == End::kFailedWrite) {
      // The failure comes by a later write or by the close, on the
      // writer's thread.
      const uint16_t closed = FileClose(handle);
      EXPECT_EQ(162, written != 0 ? written : closed);
      EXPECT_EQ(Path("out") + ": " + Reason(EIO), LastFileFailure());
    } else {
      EXPECT_EQ(0, written);
      EXPECT_EQ(0, end == End::kClose ? FileClose(handle) : FileDiscard(handle));
    }
    EXPECT_EQ(end == End::kClose ? std::string(bytes.begin(), bytes.end()) : "old\n",
              HostFile("out"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.push_back(entry.path().filename());
    }
    EXPECT_EQ(std::vector<std::string>{"out"}, names);
    platform::Holder holder;
    if (end == End::kClose) {
      EXPECT_EQ(5, FileCreateReplacing(Path("out"), &handle));
      ASSERT_TRUE(LastRefusalHolder(&holder));
      EXPECT_EQ(platform::Holder::kRunOutput, holder);
    } else {
      EXPECT_FALSE(LastRefusalHolder(&holder));
    }
  }
}

TEST_F(DosFilesTest, ReadFaultDeliversTheBytesBeforeIt) {
  const std::vector<uint8_t> bytes = Pattern(1000);
  PutHostFile("in", std::string(bytes.begin(), bytes.end()));
  uint16_t handle;
  ASSERT_EQ(0, FileOpen(Path("in"), &handle));
  SetFileFaultForTest(kAnyFileHandle, FileFaultOp::kRead, 300, EIO);
  uint16_t error;
  std::vector<uint8_t> read = ReadAll(handle, kBlock, &error);
  EXPECT_EQ(162, error);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300), read);
  EXPECT_EQ(Path("in") + ": " + Reason(EIO), LastFileFailure());
  EXPECT_EQ(0, FileClose(handle));
}

TEST_F(DosFilesTest, HandlesRunOutAndAreReused) {
  PutHostFile("f", "x");
  // Failed opens must give their slots back.
  for (int i = 0; i < 30; i++) {
    uint16_t handle;
    ASSERT_EQ(2, FileOpen(Path("missing"), &handle));
  }
  std::vector<uint16_t> handles;
  uint16_t handle, error;
  while ((error = FileOpen(Path("f"), &handle)) == 0 && handles.size() < 100) {
    EXPECT_EQ(5 + handles.size(), handle);
    handles.push_back(handle);
  }
  EXPECT_EQ(4, error);
  EXPECT_EQ(Path("f") + ": " + Reason(EMFILE), LastFileFailure());
  EXPECT_GE(handles.size(), 8u);
  EXPECT_LE(handles.size(), 20u);
  // A create that cannot get a handle does not make the file.
  EXPECT_EQ(4, FileCreate(Path("new"), &handle));
  EXPECT_FALSE(std::filesystem::exists(Path("new")));

  ASSERT_EQ(0, FileClose(7));
  ASSERT_EQ(0, FileOpen(Path("f"), &handle));
  EXPECT_EQ(7, handle);
  for (uint16_t h : handles) EXPECT_EQ(0, FileClose(h));
}

TEST_F(DosFilesTest, WrongHandlesAreRefused) {
  uint8_t block[kBlock] = {};
  uint32_t n;
  for (uint16_t bad : {0, 4, 5, 19, 20, 999}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(6, FileRead(bad, block, kBlock, &n));
    EXPECT_EQ(6, FileWrite(bad, block, kBlock, &n));
    EXPECT_EQ(6, FileClose(bad));
  }
  PutHostFile("in", "data");
  uint16_t input, output;
  ASSERT_EQ(0, FileOpen(Path("in"), &input));
  ASSERT_EQ(0, FileCreate(Path("out"), &output));
  EXPECT_EQ(5, FileWrite(input, block, kBlock, &n));
  EXPECT_EQ(5, FileRead(output, block, kBlock, &n));
  EXPECT_EQ(0, FileClose(input));
  EXPECT_EQ(0, FileClose(output));
  EXPECT_EQ(6, FileClose(input));
  EXPECT_EQ("data", HostFile("in"));
  EXPECT_EQ("", HostFile("out"));
}

}  // namespace
}  // namespace host
