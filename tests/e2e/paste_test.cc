// Pastes at the terminal: the program asks for bracketed paste while it
// holds the terminal, takes a paste whole or refuses it whole, and without
// brackets drops the rest of a refused burst up to its pause.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

int Bells(const PtyTerminal& term) {
  const std::string& out = term.Output();
  return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
}

class PasteTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("in.txt", "one\r\n"); }

  // The form waiting at its second prompt, with the file that a paste
  // refused there would have emptied.
  std::unique_ptr<PtyTerminal> AtSecondPrompt(Folder& folder, const std::string& keep) {
    folder.Write("in.txt", "one\r\n");
    folder.Write(keep, "keep me\r\n");
    auto term = std::make_unique<PtyTerminal>(Lindra(folder, {"-SL"}));
    EXPECT_TRUE(WaitForForm(*term)) << term->ScreenText();
    term->Send(std::string("in.txt") + kEnter);
    EXPECT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3 && term->CursorCol() == 21; }));
    return term;
  }

  // The program still waits at an empty second answer; typed, it ends as
  // it should, and the kept file is as it was.
  void ExpectStillAsked(PtyTerminal& term, Folder& folder, const std::string& keep) {
    EXPECT_FALSE(term.WaitFor([&] { return term.Exited(); }, 300));
    EXPECT_EQ(term.RowText(3), "└┬■ OutPut File.....:");
    EXPECT_EQ(term.CursorCol(), 21);
    EXPECT_EQ(folder.Read(keep), "keep me\r\n");
    term.Send(std::string("out.pps") + kEnter);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\n");
    EXPECT_EQ(folder.Read(keep), "keep me\r\n");
    EXPECT_FALSE(term.BracketedPaste());
    ExpectRestored(term);
  }

  Folder folder_;
};

TEST_F(PasteTest, TheProgramAsksForBracketsWhileItHoldsTheTerminal) {
  PtyTerminal term(Lindra(folder_, {"-SL"}));
  ASSERT_TRUE(WaitForForm(term));
  EXPECT_TRUE(term.BracketedPaste());
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_FALSE(term.BracketedPaste());
}

// A paste that the line editor would take key by key is those keys, its
// line ends Enter, in whatever pieces it arrives: one paste answers both
// prompts.
TEST_F(PasteTest, ASoundPasteIsTheKeysTyped) {
  struct Case {
    const char* name;
    std::string text;
    int pieces, pause_ms;
  };
  const Case cases[] = {
      {"CR", "in.txt\rout.pps\r", 1, 0},
      {"LF", "in.txt\nout.pps\n", 1, 0},
      {"CR LF", "in.txt\r\nout.pps\r\n", 1, 0},
      {"in pieces with pauses", "in.txt\nout.pps\n", 5, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.Write("in.txt", "one\r\n");
    PtyTerminal term(Lindra(folder, {"-SL"}));
    ASSERT_TRUE(WaitForForm(term));
    term.Paste(c.text, c.pieces, c.pause_ms);
    EXPECT_EQ(term.WaitExit(), 0) << term.ScreenText();
    EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\n");
    EXPECT_EQ(term.RowText(3), "└┬■ OutPut File.....:out.pps");
    EXPECT_EQ(Bells(term), 0);
    ExpectRestored(term);
  }
}

// A paste that holds a key the line editor would refuse or drop is dropped
// whole with one bell, however it arrives: nothing of it is echoed, no
// name is ended, and the file it used to reach is left alone.
TEST_F(PasteTest, APasteWithAKeyThatCannotBeTakenIsDroppedWhole) {
  struct Case {
    const char* name;
    std::string text, keep;
    int pieces, pause_ms;
  };
  const std::string a127(127, 'a');
  const Case cases[] = {
      {"no code page 437 form, in pieces over a remote link", "report€.txt\r", "report.txt", 2, 10},
      {"no code page 437 form, with long pauses", "report€.txt\r", "report.txt", 4, 150},
      {"a tab", "report\t.txt\r", "report.txt", 1, 0},
      {"the glyph of Enter", "song♪.txt\r", "song.txt", 3, 100},
      {"bytes that are no UTF-8", "new\xe9.txt\r", "newΘ.txt", 1, 0},
      {"Esc",
       "ab\x1b"
       "cd.txt\r",
       "cd.txt", 1, 0},
      {"more characters than an answer holds", a127 + "\r", a127.substr(0, 126), 3, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    auto term = AtSecondPrompt(folder, c.keep);
    ASSERT_TRUE(term->BracketedPaste());
    term->Paste(c.text, c.pieces, c.pause_ms);
    ASSERT_TRUE(term->WaitFor([&] { return Bells(*term) == 1; })) << term->ScreenText();
    ExpectStillAsked(*term, folder, c.keep);
    EXPECT_EQ(Bells(*term), 1);
  }
}

// Without brackets (a terminal that has none), the keys that came with a
// refused one are dropped up to the first pause of the burst, however long
// the burst lasts and whatever signal comes in its middle.
TEST_F(PasteTest, WithoutBracketsTheRestOfARefusedBurstIsDroppedUpToItsPause) {
  struct Case {
    const char* name;
    int keys;          // keys sent after the refused one
    int gap_ms;        // between them
    int signal_every;  // a SIGCONT after every so many of them; 0: none
  };
  const Case cases[] = {
      {"a burst longer than 2 s", 180, 15, 0},
      {"continues in the middle", 20, 30, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    auto term = AtSecondPrompt(folder, "report.txt");
    term->Send("report€");
    for (int i = 0; i < c.keys; i++) {
      if (c.signal_every > 0 && i % c.signal_every == c.signal_every - 1) term->Signal(SIGCONT);
      term->SendInPieces({"x"}, c.gap_ms);
    }
    term->Send(".txt\r");
    ASSERT_TRUE(term->WaitFor([&] { return Bells(*term) == 1; })) << term->ScreenText();
    EXPECT_FALSE(term->WaitFor([&] { return term->Exited(); }, 300));
    EXPECT_EQ(term->RowText(3), "└┬■ OutPut File.....:report") << term->ScreenText();
    term->Send(std::string("\x01") + "out.pps" + kEnter);  // Ctrl-A erases the answer
    EXPECT_EQ(term->WaitExit(), 0);
    EXPECT_EQ(folder.Read("report.txt"), "keep me\r\n");
    EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\n");
  }
}

// Alt with a character comes from the terminal as Esc and the character at
// once, UTF-8 too: the PC's Alt key, which the line editor ignores, where
// an Esc would have erased the answer.
TEST_F(PasteTest, AltWithACharacterBeyondAsciiLeavesTheAnswerAsItIs) {
  PtyTerminal term(Lindra(folder_, {"-SL"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send("in.tx");
  ASSERT_TRUE(term.WaitFor([&] { return term.CursorCol() == 26; }));
  term.Send("\x1b\xc3\xa9");
  term.Send("\x1b€");
  term.Send(std::string("t") + kEnter);
  ASSERT_TRUE(term.WaitFor([&] { return term.CursorRow() == 3; })) << term.ScreenText();
  EXPECT_TRUE(ShowsText(term, 2, 21, "in.txt", kWhite)) << term.ScreenText();
  EXPECT_EQ(Bells(term), 0);
  term.Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\n");
}

// Every way out switches bracketed paste off: the signals that end the
// program, an answer that ends it, the usage screen.
TEST_F(PasteTest, EveryWayOutSwitchesBracketsOff) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(sig);
    PtyTerminal term(Lindra(folder_, {"-SL"}));
    ASSERT_TRUE(WaitForForm(term));
    ASSERT_TRUE(term.BracketedPaste());
    term.Signal(sig);
    term.WaitExit();
    EXPECT_FALSE(term.BracketedPaste());
    ExpectRestored(term);
  }
  for (const std::string& first :
       {std::string(kEnter), std::string("nosuch.txt") + kEnter, std::string("\x03")}) {
    PtyTerminal term(Lindra(folder_, {"-SL"}));
    ASSERT_TRUE(WaitForForm(term));
    term.Send(first);
    EXPECT_NE(term.WaitExit(), 0);
    EXPECT_FALSE(term.BracketedPaste());
    ExpectRestored(term);
  }
  PtyTerminal term(Lindra(folder_, {}));
  EXPECT_EQ(term.WaitExit(), 1);
  EXPECT_FALSE(term.BracketedPaste());
  ExpectRestored(term);
}

}  // namespace
}  // namespace e2e
