#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/hosted/dos_files.h"

namespace host {
namespace {

// The test's own standard input, replaced by fd (or closed, for -1) while
// the object lives; the test runner's output streams stay as they are.
class StandardInputAs {
 public:
  explicit StandardInputAs(int fd) : saved_(dup(STDIN_FILENO)) {
    if (fd >= 0) {
      dup2(fd, STDIN_FILENO);
    } else {
      close(STDIN_FILENO);
    }
  }
  ~StandardInputAs() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

class StandardStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFilesForTest();
    std::string pattern = ::testing::TempDir() + "standard_streams_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir_ = pattern;
  }
  void TearDown() override {
    ResetFilesForTest();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

// lindra < keys with the output named keys, or /dev/stdin: creating it would
// empty the keys before they are read.  Every name of the file is refused.
TEST_F(StandardStreamsTest, CreateRefusesTheFileThatIsStandardInputByAnyName) {
  { std::ofstream(Path("keys"), std::ios::binary) << "in.txt\nkeys\n"; }
  ASSERT_EQ(0, symlink(Path("keys").c_str(), Path("link").c_str()));
  const int keys = open(Path("keys").c_str(), O_RDONLY);
  ASSERT_GE(keys, 0);
  StandardInputAs in(keys);
  close(keys);
  for (const std::string& name :
       {Path("keys"), Path("link"), std::string("/dev/stdin"), std::string("/proc/self/fd/0")}) {
    SCOPED_TRACE(name);
    uint16_t handle = 99;
    EXPECT_EQ(5, FileCreate(name, &handle));
    EXPECT_EQ(0, handle);
    EXPECT_EQ(name + ": the output is the program's own standard input", LastFileFailure());
    EXPECT_EQ("in.txt\nkeys\n", Read("keys"));
  }
}

// Keys piped in: writing the output into the program's own input pipe would
// fill it and wait for ever.
TEST_F(StandardStreamsTest, CreateRefusesThePipeThatIsStandardInput) {
  int pipe_fds[2];
  ASSERT_EQ(0, pipe(pipe_fds));
  StandardInputAs in(pipe_fds[0]);
  close(pipe_fds[0]);
  uint16_t handle = 99;
  EXPECT_EQ(5, FileCreate("/dev/stdin", &handle));
  EXPECT_EQ("/dev/stdin: the output is the program's own standard input", LastFileFailure());
  close(pipe_fds[1]);
}

// /dev/null holds nothing that writing to it could spoil: it may be the
// output even when it is a standard stream too.
TEST_F(StandardStreamsTest, DevNullMayBeTheOutputAndAStandardStream) {
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  StandardInputAs in(null);
  close(null);
  uint16_t handle = 0;
  ASSERT_EQ(0, FileCreate("/dev/stdin", &handle));
  EXPECT_EQ(0, FileClose(handle));
}

// A closed standard input gets /dev/null, so that the next file opened does
// not take its number.
TEST_F(StandardStreamsTest, AClosedStreamGetsDevNull) {
  StandardInputAs closed(-1);
  ASSERT_EQ(-1, fcntl(STDIN_FILENO, F_GETFD));
  EXPECT_EQ(0, OpenClosedStandardStreams());
  struct stat in, null;
  ASSERT_EQ(0, fstat(STDIN_FILENO, &in));
  ASSERT_EQ(0, stat("/dev/null", &null));
  EXPECT_EQ(null.st_rdev, in.st_rdev);
  const int next = open(Path("").c_str(), O_RDONLY);
  EXPECT_GT(next, STDERR_FILENO);
  close(next);
}

}  // namespace
}  // namespace host
