// lindra-batch's --cp437 and --utf8 end to end: each character by iconv's
// table of code page 437, with every style and option; a character that
// code page 437 cannot hold fails its file alone, with exit code 13; the
// PPL runner and Free Pascal print the converted text; and the notice of a
// UTF-8 input to a PPL style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "clients.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

// Lines of code page 437 that hold every byte but NUL, CR, LF and Ctrl-Z,
// the upper half on each side of the places where a long line's
// statements meet, and quotes and control codes among them.
std::string Cp437Lines(const std::string& end) {
  std::string every;
  for (int b = 1; b < 256; b++) {
    if (b != '\r' && b != '\n' && b != 0x1A) every += static_cast<char>(b);
  }
  std::string high;
  for (int b = 0x80; b < 0x100; b++) high += static_cast<char>(b);
  return every + end + high + high + high.substr(0, 44) + "'\"" + high + end + "" + end +
         std::string(254, 'x') + high + end + "plain" + end;
}

// With --utf8 each byte of 80h and above is iconv's UTF-8 of it, and with
// --cp437 the way back: in every style, escaped or not, cut or not, by both
// line-end rules, the output is that of the text in the other character
// set converted without the option (the statements count characters).
TEST(CharacterSetsTest, EachCharacterIsIconvsInEveryStyleAndOption) {
  if (!HaveIconv()) GTEST_SKIP() << "iconv not found";
  const std::vector<std::vector<std::string>> options = {
      {"-P"},           {"-PL"},         {"-S"},           {"-SL"},
      {"-SF"},          {"-SFL"},        {"-PL", "--raw"}, {"-SL", "--raw"},
      {"-SL", "--cut"}, {"-P", "--cut"}, {"-U", "<", ">"}};
  for (const char* rule : {"--dos", "--unix"}) {
    Folder folder;
    const std::string cp437 = Cp437Lines(std::string(rule) == "--dos" ? "\r\n" : "\n");
    const std::string utf8 = Iconv(folder, cp437, "CP437", "UTF-8");
    ASSERT_FALSE(utf8.empty());
    folder.Write("cp437.txt", cp437);
    folder.Write("utf8.txt", utf8);
    for (std::vector<std::string> args : options) {
      args.insert(args.end(), {rule, "-e", "out"});
      const std::string what = args[0] + " " + args[1] + " " + rule;
      // --cp437: as the text already in code page 437.
      std::vector<std::string> plain = args, recoded = args;
      plain.insert(plain.end(), {"-o", "want", "cp437.txt"});
      recoded.insert(recoded.end(), {"--cp437", "utf8.txt"});
      ASSERT_EQ(RunBatch(folder, plain).code, 0) << what;
      const Piped cp437_run = RunBatch(folder, recoded);
      ASSERT_EQ(cp437_run.code, 0) << what << cp437_run.err;
      EXPECT_EQ(folder.Read("utf8.out"), folder.Read("want")) << what;
      // --utf8: the output of the text in code page 437, in UTF-8.
      std::vector<std::string> to_utf8 = args;
      to_utf8.insert(to_utf8.end(), {"--utf8", "cp437.txt"});
      const Piped utf8_run = RunBatch(folder, to_utf8);
      ASSERT_EQ(utf8_run.code, 0) << what << utf8_run.err;
      EXPECT_EQ(folder.Read("cp437.out"), Iconv(folder, folder.Read("want"), "CP437", "UTF-8"))
          << what;
    }
  }
}

// A character that code page 437 has no form for, or only as the glyph of
// a control code, and bytes that are no UTF-8 fail their file: one line
// names the file, the line and the character; the output is left as it
// was; the other files go on; the exit code is 13.
TEST(CharacterSetsTest, ARefusedCharacterFailsItsFileAlone) {
  struct Case {
    std::string line;
    std::string told;
  };
  const Case cases[] = {
      {"price: 5 \xe2\x82\xac", "'\xe2\x82\xac' (U+20AC) has no code page 437 form"},
      {"\xce\xb2"
       "eta",
       "'\xce\xb2' (U+03B2) has no code page 437 form"},
      {"smile \xe2\x98\xba",
       "'\xe2\x98\xba' (U+263A) is in code page 437 only the glyph of the control code 01h"},
      {"house \xe2\x8c\x82",
       "'\xe2\x8c\x82' (U+2302) is in code page 437 only the glyph of the control code 7Fh"},
      {"next \xc2\x85 line", "'\\xC2\\x85' (U+0085) has no code page 437 form"},
      {"turn \xe2\x80\xae", "'\\xE2\\x80\\xAE' (U+202E) has no code page 437 form"},
      {"caf\x82", "\\x82 is not UTF-8"},
      {"cut \xe2\x95", "\\xE2\\x95 is not UTF-8"},
      {std::string(300, 'z') + "\xed\xa0\x80", "\\xED\\xA0 is not UTF-8"},
  };
  for (const Case& c : cases) {
    for (const char* option : {"--cut", "--unix"}) {
      Folder folder;
      folder.Write("a.txt", "caf\xc3\xa9\r\n");
      folder.Write("bad.txt", "caf\xc3\xa9 \xe2\x95\x90\r\nok\r\n" + c.line + "\r\nafter\r\n");
      folder.Write("bad.pps", "the last output\r\n");
      folder.Write("z.txt", "\xe2\x96\x88\r\n");
      const Piped run = RunBatch(folder, {"-SL", "--cp437", option, "a.txt", "bad.txt", "z.txt"});
      EXPECT_EQ(run.code, 13) << c.line;
      EXPECT_EQ(run.err, "lindra-batch: bad.txt:3: " + c.told + "\n") << c.line;
      EXPECT_EQ(folder.Read("bad.pps"), "the last output\r\n") << c.line;
      EXPECT_EQ(folder.Read("a.pps"), "Println \"caf\x82\"\r\n");
      EXPECT_EQ(folder.Read("z.pps"), "Println \"\xdb\"\r\n");
      EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"a.pps", "a.txt", "bad.pps", "bad.txt",
                                                           "z.pps", "z.txt"}));
    }
  }
  // The first failure's code stays the run's.
  Folder folder;
  folder.Write("bad.txt", "\xff\r\n");
  const Piped run = RunBatch(folder, {"-SL", "--cp437", "missing.txt", "bad.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("bad.txt:1: \\xFF is not UTF-8"), std::string::npos) << run.err;
}

// -v names the change of character set; both at once are a usage error.
TEST(CharacterSetsTest, VerboseNamesTheChangeAndBothAreAUsageError) {
  Folder folder;
  folder.Write("notes.txt", "caf\xc3\xa9\r\n");
  Piped run = RunBatch(folder, {"-SL", "--cp437", "-v", "notes.txt"});
  EXPECT_EQ(run.err, "notes.txt -> notes.pps: 1 line, CR LF, UTF-8 to CP437\n");
  folder.Write("screen.ans", "caf\x82\n");
  run = RunBatch(folder, {"-PL", "--utf8", "-v", "screen.ans"});
  EXPECT_EQ(run.err, "screen.ans -> screen.inc: 1 line, LF, CP437 to UTF-8\n");
  EXPECT_EQ(folder.Read("screen.inc"), "WriteLn('caf\xc3\xa9');\r\n");
  run = RunBatch(folder, {"-SL", "--cp437", "--utf8", "notes.txt"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "lindra-batch: give --cp437 or --utf8, not both");
}

// An escaped PPL run that writes UTF-8 as it stands says so once, after
// its files: not for ASCII, code page 437, --raw, -U, Pascal or --cp437.
TEST(CharacterSetsTest, AUtf8InputToAPplStyleIsToldOnceARun) {
  const std::string notice =
      " UTF-8 text, which the board shows as other characters; --cp437 writes";
  struct Case {
    std::vector<std::string> args;
    std::string told;  // the start of the line, or empty for none
  };
  const Case cases[] = {
      {{"-SL", "ascii.txt", "utf8.txt"}, "lindra-batch: utf8.txt holds"},
      {{"-S", "utf8.txt", "cp437.txt", "more.txt"},
       "lindra-batch: utf8.txt and 1 other input hold"},
      {{"-SFL", "utf8.txt", "more.txt", "sauce.txt", "late.txt", "third.txt"},
       "lindra-batch: utf8.txt and 2 other inputs hold"},
      {{"-SL", "ascii.txt", "cp437.txt", "sauce.txt"}, ""},
      {{"-SL", "--raw", "utf8.txt"}, ""},
      {{"-U", "<", ">", "-e", "x", "utf8.txt"}, ""},
      {{"-PL", "utf8.txt"}, ""},
      {{"-SL", "--cp437", "utf8.txt"}, ""},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("ascii.txt", "plain\r\n");
    folder.Write("utf8.txt", "caf\xc3\xa9 \xe2\x95\x90\r\n");
    folder.Write("more.txt", "\xc3\xa9\r\n");
    folder.Write("third.txt", "\xe2\x95\x90\r\n");
    folder.Write("cp437.txt", "caf\x82\r\n");
    folder.Write("sauce.txt",
                 "plain\x1a"
                 "SAUCE00\xc3\xa9");
    // UTF-8 only past the first 64 KiB: not judged.
    folder.Write("late.txt", std::string(70000, 'a') + "\xc3\xa9\r\n");
    const Piped run = RunBatch(folder, c.args);
    EXPECT_EQ(run.code, 0) << c.args[1];
    if (c.told.empty()) {
      EXPECT_EQ(run.err, "") << c.args[1];
    } else {
      EXPECT_EQ(run.err.substr(0, c.told.size()), c.told) << c.args[1];
      EXPECT_NE(run.err.find(notice), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
  }
}

// A UTF-8 bulletin with box drawing and accents, its long lines with a
// character of two or three bytes on each side of the places where their
// statements meet: with --cp437 the PPL runner prints it in code page 437.
TEST(CharacterSetsTest, ThePplRunnerPrintsAUtf8BulletinInCodePage437) {
  if (!HavePpl() || !HaveIconv()) GTEST_SKIP() << "the PPL tool chain or iconv not found";
  Folder folder;
  std::string bulletin = "\xe2\x95\x94";                     // ╔
  for (int i = 0; i < 298; i++) bulletin += "\xe2\x95\x90";  // ═
  bulletin +=
      "\xe2\x95\x97\r\n\xe2\x95\x91 Caf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve \"quotes\" \xc3\x9f "
      "\xc2\xb5 \xc2\xa0\xe2\x95\x91\r\n";
  std::string mixed;
  for (int i = 0; i < 600; i++) mixed += i % 2 ? "\xc3\xa9" : "\"";
  bulletin += mixed + "\r\n\x1b[1;33m\xe2\x96\x88\xe2\x96\x93\xe2\x96\x92\xe2\x96\x91\x1b[0m\r\n";
  folder.Write("bulletin.txt", bulletin);
  ASSERT_EQ(RunBatch(folder, {"-SL", "--cp437", "bulletin.txt"}).code, 0);
  const Printed ran = RunPpl(folder, "bulletin.pps");
  ASSERT_TRUE(ran.ok) << ran.why;
  EXPECT_EQ(ran.out, Iconv(folder, bulletin, "UTF-8", "CP437"));
}

// A screen in code page 437, its long lines of the upper half with quotes
// and control codes where their statements meet: with --utf8 Free Pascal
// prints it in UTF-8, as iconv writes it.
TEST(CharacterSetsTest, FreePascalPrintsACodePage437ScreenInUtf8) {
  if (!HaveFpc() || !HaveIconv()) GTEST_SKIP() << "Free Pascal or iconv not found";
  for (const char* style : {"-P", "-PL"}) {
    Folder folder;
    const std::string screen = Cp437Lines("\r\n");
    folder.Write("screen.ans", screen);
    ASSERT_EQ(RunBatch(folder, {style, "--utf8", "screen.ans"}).code, 0);
    const Printed ran = RunPascal(folder, "screen.inc");
    ASSERT_TRUE(ran.ok) << ran.why;
    std::string lines = screen;
    for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) {
      lines.replace(at, 2, std::string(style) == "-PL" ? "\n" : "");
    }
    EXPECT_EQ(ran.out, Iconv(folder, lines, "CP437", "UTF-8")) << style;
  }
}

}  // namespace
}  // namespace batch_test
