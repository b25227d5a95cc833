#include "platform/posix/terminal_keys.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/posix/signals.h"

namespace host {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kUp = 0x4800;
// Long enough for a pipe that already holds the answer, short enough that
// the tests of a missing answer do not drag.
constexpr int kAnswerWaitMs = 200;
constexpr int kNoAnswerWaitMs = 20;

std::vector<uint16_t> ReadKeys(TerminalKeys& keyboard, int count) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < count; i++) keys.push_back(keyboard.Read());
  return keys;
}

// The keys of bytes that are keys as they are, "\r" the Enter key.
std::vector<uint16_t> Keys(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char byte : text) keys.push_back(byte == '\r' ? kEnter : static_cast<uint8_t>(byte));
  return keys;
}

void WriteTo(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool Readable(int fd) {
  pollfd watched = {fd, POLLIN, 0};
  return poll(&watched, 1, 0) == 1;
}

// The keyboard reads the read end of a pipe; the test writes the other end.
class PipeKeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    ClearBreak();
  }
  void TearDown() override {
    CloseInput();
    close(input_[0]);
    close(output_[0]);
    close(output_[1]);
    ClearBreak();
  }
  void CloseInput() {
    if (input_[1] >= 0) close(input_[1]);
    input_[1] = -1;
  }
  std::string Output() {
    std::string text;
    char buffer[64];
    while (Readable(output_[0])) {
      ssize_t got = read(output_[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, got);
    }
    return text;
  }

  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
};

// A key refused at a terminal is kKeyRefused in its place; the line editor
// then drops the keys that came with it (Flush), its Enter and the lines
// behind it too: the keys before it stay, and a key typed after the burst
// is taken.
TEST_F(PipeKeyboardTest, AKeyRefusedAtATerminalAndTheKeysThatCameWithIt) {
  struct Case {
    const char* name;
    std::string burst;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"no code page 437 form", "ab\xe2\x82\xac.txt\rout.pps\r", Keys("ab")},
      {"glyph of Enter", "song\xe2\x99\xaa.txt\r", Keys("song")},
      {"not UTF-8", "x\ry\xe9z\r", Keys("x\ry")},
      {"unfinished character at the end", "ab\xe2\x82", Keys("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    TerminalKeys keyboard(pipe_ends[0]);
    WriteTo(pipe_ends[1], c.burst);
    std::vector<uint16_t> keys = ReadKeys(keyboard, static_cast<int>(c.keys.size()));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(keyboard.Read(), kKeyRefused);
    keyboard.Flush();
    std::thread typist([&] {
      usleep(300 * 1000);  // a pause, then a key typed on its own
      WriteTo(pipe_ends[1], "k");
    });
    EXPECT_EQ(keyboard.Read(), 'k');
    typist.join();
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
}

// The rest of a burst is dropped however long it lasts, and a signal in
// the middle of it (a resized window) is no pause.
TEST_F(PipeKeyboardTest, FlushDropsABurstUpToItsPause) {
  struct sigaction old_action, action = {};
  action.sa_handler = [](int) {};
  sigaction(SIGWINCH, &action, &old_action);
  TerminalKeys keyboard(input_[0]);
  const int writer_fd = input_[1];
  const pthread_t reader = pthread_self();
  std::thread typist([writer_fd, reader] {
    // Keys 10 ms apart for a second, a signal now and then, then a pause.
    for (int i = 0; i < 100; i++) {
      WriteTo(writer_fd, "x\r");
      if (i % 10 == 5) pthread_kill(reader, SIGWINCH);
      usleep(10 * 1000);
    }
    usleep(300 * 1000);
    WriteTo(writer_fd, "k");
  });
  keyboard.Flush();
  EXPECT_EQ(keyboard.Read(), 'k');
  typist.join();
  sigaction(SIGWINCH, &old_action, nullptr);
}

TEST_F(PipeKeyboardTest, BreakFlagWinsOverWaitingKeys) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "a");
  SetBreak();
  EXPECT_EQ(keyboard.Read(), 0);
  EXPECT_EQ(keyboard.Read(), 0);
  ClearBreak();
  EXPECT_EQ(keyboard.Read(), 'a');
}

// A Ctrl-C that comes while Read waits for a key ends the wait.
TEST_F(PipeKeyboardTest, InterruptEndsTheWait) {
  struct sigaction old_action;
  sigaction(SIGINT, nullptr, &old_action);
  InstallSignalHandlers();
  TerminalKeys keyboard(input_[0]);
  const pthread_t reader = pthread_self();
  std::thread interrupter([reader] {
    usleep(20000);
    pthread_kill(reader, SIGINT);
  });
  EXPECT_EQ(keyboard.Read(), 0);
  interrupter.join();
  EXPECT_TRUE(BreakHit());
  sigaction(SIGINT, &old_action, nullptr);
}

TEST_F(PipeKeyboardTest, TerminalKeysAndLoneEsc) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "\x1b[A\x1b");
  EXPECT_EQ(ReadKeys(keyboard, 2), (std::vector<uint16_t>{kUp, kEsc}));
  WriteTo(input_[1], "\r");
  EXPECT_EQ(keyboard.Read(), kEnter);
}

TEST_F(PipeKeyboardTest, QueryTakesTheAnswerAndKeepsTypedKeys) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "ab");
  EXPECT_EQ(keyboard.Read(), 'a');
  WriteTo(input_[1],
          "c\x1b[5;7R"
          "d");
  int col = -1, row = -1;
  ASSERT_TRUE(keyboard.QueryCursorPosition(output_[1], kAnswerWaitMs, &col, &row));
  EXPECT_EQ(col, 6);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(Output(), "\x1b[6n");
  EXPECT_EQ(ReadKeys(keyboard, 3), Keys("bcd"));
}

TEST_F(PipeKeyboardTest, LateAnswerNeverBecomesKeys) {
  TerminalKeys keyboard(input_[0]);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "\x1b[3;4Rz");
  EXPECT_EQ(keyboard.Read(), 'z');
}

TEST_F(PipeKeyboardTest, QueryAfterATimeoutGetsItsOwnAnswer) {
  TerminalKeys keyboard(input_[0]);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "\x1b[3;4R\x1b[10;20R");
  ASSERT_TRUE(keyboard.QueryCursorPosition(output_[1], kAnswerWaitMs, &col, &row));
  EXPECT_EQ(col, 19);
  EXPECT_EQ(row, 9);
}

TEST_F(PipeKeyboardTest, QueryWaitsPastTheAnswersOfEarlierQueries) {
  TerminalKeys keyboard(input_[0]);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "\x1b[3;4R");
  // The answer to the second query comes in a later read than the first's.
  const int writer_fd = input_[1];
  std::thread answerer([writer_fd] {
    usleep(20000);
    WriteTo(writer_fd, "\x1b[10;20R");
  });
  const int kGenerousWaitMs = 5000;
  EXPECT_TRUE(keyboard.QueryCursorPosition(output_[1], kGenerousWaitMs, &col, &row));
  answerer.join();
  EXPECT_EQ(col, 19);
  EXPECT_EQ(row, 9);
}

TEST_F(PipeKeyboardTest, DrainReadsAnAwaitedAnswer) {
  TerminalKeys keyboard(input_[0]);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "k\x1b[3;4R");
  keyboard.DrainAnswers(kAnswerWaitMs);
  EXPECT_FALSE(Readable(input_[0]));  // nothing left for the shell
}

TEST_F(PipeKeyboardTest, DrainReadsAPasteStillOpenToItsEnd) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "k\x1b[200~in.txt");
  EXPECT_EQ(keyboard.Read(), 'k');
  const int writer_fd = input_[1];
  std::thread paster([writer_fd] {
    usleep(20000);
    WriteTo(writer_fd, "\r\x1b[201~");
  });
  keyboard.DrainAnswers(kAnswerWaitMs);
  paster.join();
  EXPECT_FALSE(Readable(input_[0]));  // nothing left for the shell
}

TEST_F(PipeKeyboardTest, DrainWithoutAwaitedAnswerReadsNothing) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "k");
  keyboard.DrainAnswers(kAnswerWaitMs);
  EXPECT_TRUE(Readable(input_[0]));
}

TEST_F(PipeKeyboardTest, FlushDropsTypedAheadKeys) {
  TerminalKeys keyboard(input_[0]);
  WriteTo(input_[1], "abc");
  EXPECT_EQ(keyboard.Read(), 'a');
  keyboard.Flush();
  WriteTo(input_[1], "d");
  EXPECT_EQ(keyboard.Read(), 'd');
}

}  // namespace
}  // namespace host
