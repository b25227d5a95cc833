#include "platform/posix/keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/posix/signals.h"

namespace host {
namespace {

constexpr uint16_t kEnter = 0x000D, kEsc = 0x001B, kUp = 0x4800;
// Long enough for a pipe that already holds the answer, short enough that
// the tests of a missing answer do not drag.
constexpr int kAnswerWaitMs = 200;
constexpr int kNoAnswerWaitMs = 20;

std::vector<uint16_t> ReadKeys(Keyboard& keyboard, int count) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < count; i++) keys.push_back(keyboard.Read());
  return keys;
}

// The keys of bytes that are keys as they are; Enter is 000Dh, so "\r".
std::vector<uint16_t> Keys(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char byte : text) keys.push_back(static_cast<uint8_t>(byte));
  return keys;
}

std::vector<uint16_t> WithEnters(std::vector<uint16_t> keys, int enters) {
  keys.insert(keys.end(), enters, kEnter);
  return keys;
}

void WriteTo(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool Readable(int fd) {
  pollfd watched = {fd, POLLIN, 0};
  return poll(&watched, 1, 0) == 1;
}

void Feed(Keyboard& keyboard, const std::string& bytes) {
  keyboard.FeedForTest(reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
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

TEST_F(PipeKeyboardTest, RedirectedLinesEndInEnterAndInputEndIsEnterForever) {
  Keyboard keyboard(input_[0], false);
  WriteTo(input_[1], "ab\r\ncd\ref\n");
  CloseInput();
  EXPECT_EQ(ReadKeys(keyboard, 13), Keys("ab\rcd\ref\r\r\r\r\r"));
}

// A key refused at a terminal rings the bell once, and the keys that came
// with it are dropped, its Enter and the lines behind it too: the keys
// before it stay, and a key typed after the burst is taken.
int bells = 0;
void CountBell() { bells++; }

TEST_F(PipeKeyboardTest, AKeyRefusedAtATerminalDropsTheKeysThatCameWithIt) {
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
    Keyboard keyboard(pipe_ends[0], true);
    bells = 0;
    keyboard.SetRefusalBell(CountBell);
    WriteTo(pipe_ends[1], c.burst);
    std::vector<uint16_t> keys = ReadKeys(keyboard, static_cast<int>(c.keys.size()));
    EXPECT_EQ(keys, c.keys);
    std::thread typist([&] {
      usleep(300 * 1000);  // a pause, then a key typed on its own
      WriteTo(pipe_ends[1], "k");
    });
    EXPECT_EQ(keyboard.Read(), 'k');
    typist.join();
    EXPECT_EQ(bells, 1);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
}

TEST_F(PipeKeyboardTest, CrLfAcrossReadChunksIsOneEnter) {
  Keyboard keyboard(input_[0], false);
  // Lines of 99 characters up to the end of the first read.
  std::string first_chunk;
  while (first_chunk.size() < 4095) first_chunk += first_chunk.size() % 100 == 99 ? '\r' : 'x';
  WriteTo(input_[1], first_chunk + "\r\ny");
  CloseInput();
  EXPECT_EQ(ReadKeys(keyboard, 4099), Keys(first_chunk + "\ry\r\r"));
}

// Once a line is refused, no key comes any more: the program must end.
TEST_F(PipeKeyboardTest, UnfinishedCharacterAtInputEndRefusesItsLine) {
  Keyboard keyboard(input_[0], false);
  WriteTo(input_[1], "ok\n\xc3");
  CloseInput();
  EXPECT_EQ(ReadKeys(keyboard, 5), (std::vector<uint16_t>{'o', 'k', kEnter, 0, 0}));
  EXPECT_TRUE(keyboard.refused());
  EXPECT_EQ(keyboard.RefusalMessage(),
            "keys, line 2: \"\\xC3\": \\xC3 is not UTF-8; no file was written");
}

// A line's keys come only once the line is whole: those of a line that is
// still being typed into the pipe wait for its end.
TEST_F(PipeKeyboardTest, LineComesWhenItIsWhole) {
  Keyboard keyboard(input_[0], false);
  WriteTo(input_[1], "ab\ncd");
  EXPECT_EQ(ReadKeys(keyboard, 3), Keys("ab\r"));
  const int writer_fd = input_[1];
  std::thread typist([writer_fd] {
    usleep(20000);
    WriteTo(writer_fd, "e\n");
  });
  EXPECT_EQ(ReadKeys(keyboard, 4), Keys("cde\r"));
  typist.join();
  EXPECT_FALSE(keyboard.refused());
}

// Redirected input given in pieces, as reads may return it, to an input
// that has already ended.  (KeyStream's own tests have the rest.)
TEST(RedirectedInputTest, BytesBecomeKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"CR LF split between reads", {"a\r", "\nb"}, {'a', kEnter, 'b'}},
      {"CR, CR LF, LF", {"\r\r\n\n"}, {kEnter, kEnter, kEnter}},
      {"LF CR is two line ends", {"\n\r"}, {kEnter, kEnter}},
      {"UTF-8 split between reads", {"\xc3", "\xa9"}, {0x0082}},
      {"UTF-8 box drawing", {"\xe2\x94\x80\xc2\xa3"}, {0x00C4, 0x009C}},
      {"no escape sequences, no Backspace mapping",
       {"\x7f\x08\x1b[A"},
       {0x007F, 0x0008, kEsc, '[', 'A'}},
      {"00h and a scan code", {std::string("a\0", 2), "\x4b"}, {'a', 0x4B00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard keyboard(-1, false);
    for (const std::string& piece : c.pieces) Feed(keyboard, piece);
    EXPECT_EQ(ReadKeys(keyboard, static_cast<int>(c.keys.size()) + 2), WithEnters(c.keys, 2));
  }
}

TEST(RedirectedInputTest, RefusedLineGivesNoKey) {
  for (const char* line : {"new\xe9.txt\n", "report\xe2\x82\xac.txt\n", "\xe2\x99\xaa\n"}) {
    Keyboard keyboard(-1, false);
    Feed(keyboard, line);
    EXPECT_EQ(keyboard.Read(), 0) << line;
    EXPECT_TRUE(keyboard.refused()) << line;
  }
}

TEST(TypedForTestTest, EachByteIsAKeyAndLfIsEnter) {
  Keyboard keyboard = Keyboard::TypedForTest();
  Feed(keyboard, std::string("a\n\r\x82\xff\x1b[A\0", 9));
  EXPECT_EQ(ReadKeys(keyboard, 11), (std::vector<uint16_t>{'a', kEnter, kEnter, 0x82, 0xFF, kEsc,
                                                           '[', 'A', 0, kEnter, kEnter}));
}

TEST_F(PipeKeyboardTest, BreakFlagWinsOverWaitingKeys) {
  Keyboard keyboard(input_[0], true);
  Feed(keyboard, "a");
  SetBreak();
  EXPECT_EQ(keyboard.Read(), 0);
  EXPECT_EQ(keyboard.Read(), 0);
  ClearBreak();
  EXPECT_EQ(keyboard.Read(), 'a');
}

TEST_F(PipeKeyboardTest, BreakFlagWinsOverInputEnd) {
  Keyboard keyboard(-1, false);
  SetBreak();
  EXPECT_EQ(keyboard.Read(), 0);
}

// A Ctrl-C that comes while Read waits for a key ends the wait.
TEST_F(PipeKeyboardTest, InterruptEndsTheWait) {
  struct sigaction old_action;
  sigaction(SIGINT, nullptr, &old_action);
  InstallSignalHandlers();
  Keyboard keyboard(input_[0], true);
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
  Keyboard keyboard(input_[0], true);
  WriteTo(input_[1], "\x1b[A\x1b");
  EXPECT_EQ(ReadKeys(keyboard, 2), (std::vector<uint16_t>{kUp, kEsc}));
  WriteTo(input_[1], "\r");
  EXPECT_EQ(keyboard.Read(), kEnter);
}

TEST_F(PipeKeyboardTest, QueryTakesTheAnswerAndKeepsTypedKeys) {
  Keyboard keyboard(input_[0], true);
  Feed(keyboard, "ab");
  WriteTo(input_[1],
          "c\x1b[5;7R"
          "d");
  int col = -1, row = -1;
  ASSERT_TRUE(keyboard.QueryCursorPosition(output_[1], kAnswerWaitMs, &col, &row));
  EXPECT_EQ(col, 6);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(Output(), "\x1b[6n");
  EXPECT_EQ(ReadKeys(keyboard, 4), Keys("abcd"));
}

TEST_F(PipeKeyboardTest, LateAnswerNeverBecomesKeys) {
  Keyboard keyboard(input_[0], true);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "\x1b[3;4Rz");
  EXPECT_EQ(keyboard.Read(), 'z');
}

TEST_F(PipeKeyboardTest, QueryAfterATimeoutGetsItsOwnAnswer) {
  Keyboard keyboard(input_[0], true);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "\x1b[3;4R\x1b[10;20R");
  ASSERT_TRUE(keyboard.QueryCursorPosition(output_[1], kAnswerWaitMs, &col, &row));
  EXPECT_EQ(col, 19);
  EXPECT_EQ(row, 9);
}

TEST_F(PipeKeyboardTest, QueryWaitsPastTheAnswersOfEarlierQueries) {
  Keyboard keyboard(input_[0], true);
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
  Keyboard keyboard(input_[0], true);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kNoAnswerWaitMs, &col, &row));
  WriteTo(input_[1], "k\x1b[3;4R");
  keyboard.DrainAnswers(kAnswerWaitMs);
  EXPECT_FALSE(Readable(input_[0]));  // nothing left for the shell
}

TEST_F(PipeKeyboardTest, DrainWithoutAwaitedAnswerReadsNothing) {
  Keyboard keyboard(input_[0], true);
  WriteTo(input_[1], "k");
  keyboard.DrainAnswers(kAnswerWaitMs);
  EXPECT_TRUE(Readable(input_[0]));
}

TEST_F(PipeKeyboardTest, NoQueryWithoutTerminal) {
  Keyboard keyboard(input_[0], false);
  int col = -1, row = -1;
  EXPECT_FALSE(keyboard.QueryCursorPosition(output_[1], kAnswerWaitMs, &col, &row));
  EXPECT_EQ(Output(), "");
}

TEST_F(PipeKeyboardTest, FlushDropsTypedAheadKeys) {
  Keyboard keyboard(input_[0], true);
  Feed(keyboard, "abc");
  keyboard.Flush();
  WriteTo(input_[1], "d");
  EXPECT_EQ(keyboard.Read(), 'd');
}

}  // namespace
}  // namespace host
