// lindra with standard input and output piped: a batch conversion with a
// plain transcript.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "child_output.h"
#include "folder.h"
#include "program.h"

namespace e2e {
namespace {

// Where the program's standard output goes.
enum class Out {
  kPipe,        // read back into Piped::out
  kDevFull,     // a disk that is full
  kReadOnly,    // a file that takes no writes: any other failure
  kClosedPipe,  // a pipe whose reader has gone away, as after head
};

// Runs lindra in folder with stdin fed from keys and stdout and stderr read
// back; no terminal anywhere.  With keys_from not empty, standard input is
// that file (opened for reading) instead.
Piped RunPiped(const Folder& folder, const std::vector<std::string>& args, const std::string& keys,
               Out to = Out::kPipe, const std::string& keys_from = "") {
  std::vector<std::string> command = LindraCommand(args);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  if (to == Out::kClosedPipe) close(out[0]);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(in[0], 0);
    if (!keys_from.empty()) {
      const int file = open(keys_from.c_str(), O_RDONLY);
      if (file < 0) _exit(121);
      dup2(file, 0);
      close(file);
    }
    if (to == Out::kDevFull || to == Out::kReadOnly) {
      int file = to == Out::kDevFull ? open("/dev/full", O_WRONLY) : open("/dev/null", O_RDONLY);
      dup2(file, out[1]);
      close(file);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (to == Out::kClosedPipe) out[0] = -1;
  return FeedAndCollect(pid, in[1], keys, out[0], err[0], 10000);
}

TEST(PipedTest, ConvertsWithAPlainTranscript) {
  Folder folder;
  folder.Write("in.txt", "Hello\r\nWorld\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\nout.pps\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.pps"), "Println \"Hello\"\r\nPrintln \"World\"\r\n");
  EXPECT_EQ(run.out,
            "┌─■ File To Convert.:in.txt\n"
            "└┬■ OutPut File.....:out.pps\n"
            " ├───────────────────────────-----····\n"
            " ├─■ Working [ ]\n"
            " ├─■ Lines Converted : 2\n"
            " ▀\n"
            " Convert Ascii to Pascal/Pcboard(PPS) / Morvane Release'96\n");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(PipedTest, EveryLineEndOfTheKeysEndsAnAnswer) {
  for (const char* keys : {"in.txt\r\nout.pps\r\n", "in.txt\rout.pps\r", "in.txt\nout.pps"}) {
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    Piped run = RunPiped(folder, {"-P"}, keys);
    EXPECT_EQ(run.code, 0) << keys;
    EXPECT_EQ(folder.Read("out.pps"), "Write('a');\r\n") << keys;
  }
}

TEST(PipedTest, TheEndOfTheKeysIsAnEmptyAnswer) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  EXPECT_EQ(RunPiped(folder, {"-P"}, "").code, 1);
  EXPECT_EQ(RunPiped(folder, {"-P"}, "in.txt").code, 1);  // no output name
  EXPECT_FALSE(folder.Exists("out.pps"));
}

// An empty answer ends the run with 1 and a wrong option with the usage
// screen, which clears " Invalid Command.." at once: the transcript does
// not say why, so one line on standard error does.
TEST(PipedTest, AnEndThatTheScreenDoesNotExplainIsToldOnStandardError) {
  const struct {
    std::vector<std::string> args;
    const char* keys;
    const char* err;
  } kCases[] = {
      {{"-P"}, "", "lindra: no input file name given\n"},
      {{"-P"}, "\n", "lindra: no input file name given\n"},
      {{"-P"}, "in.txt", "lindra: no output file name given\n"},
      {{"-P"}, "in.txt\n\nout.pps\n", "lindra: no output file name given\n"},
      {{"-U"}, "<<\n>>\n\n", "lindra: no input file name given\n"},
      {{"-X"}, "in.txt\nout.pps\n", "lindra: -X: invalid option\n"},
      {{"-sLx", "-SL"}, "", "lindra: -sLx: invalid option\n"},
      {{"Ré"}, "", "lindra: Ré: invalid option\n"},
      {{}, "", ""},  // the usage screen says what to do
  };
  for (const auto& c : kCases) {
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    Piped run = RunPiped(folder, c.args, c.keys);
    SCOPED_TRACE(c.args.empty() ? std::string("no option") : c.args[0]);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(folder.Exists("out.pps"));
  }
}

TEST(PipedTest, UserStyleTakesItsAnswersFromTheKeys) {
  Folder folder;
  folder.Write("in.txt", "a\r\nb\r\n");
  Piped run = RunPiped(folder, {"-U"}, "<<\n>>\nin.txt\nout.txt\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.txt"), "<<a>>\r\n<<b>>\r\n");
  EXPECT_EQ(run.out.substr(0, 36), "Input String for beging at line\n.:<<");
}

// What the line rules pass over is told after the summary, one line on
// standard error each, and the run still ends with 0.
TEST(PipedTest, AUnixTextFileAndCutLinesAreToldAfterTheSummary) {
  const std::string unix_file =
      "lindra: the input looks like a Unix text file (LF line ends, no CR): 3 LFs were kept "
      "inside lines, as only CR ends a line here; convert it first, e.g. with unix2dos or "
      "sed 's/$/\\r/'\n";
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    std::string err;
  };
  const std::string a300(300, 'a');
  const std::string kept(255, 'a');
  for (const Case& c : {
           Case{"a Unix text file", "one\ntwo\nthree\n", "Println \"one\ntwo\nthree\n\"\r\n",
                unix_file},
           Case{"a Unix text file of one long line", "one\ntwo\nthree\n" + a300,
                "Println \"one\ntwo\nthree\n" + kept.substr(14) + "\"\r\n",
                unix_file + "lindra: 1 line longer than 255 characters was cut to 255\n"},
           Case{"two cut lines", a300 + "\r\n" + std::string(256, 'a') + "\r\nb\r\n",
                "Println \"" + kept + "\"\r\nPrintln \"" + kept + "\"\r\nPrintln \"b\"\r\n",
                "lindra: 2 lines longer than 255 characters were cut to 255\n"},
           Case{"a DOS text file with an LF and a line of 255", "a\nb\r\n" + kept + "\r\n",
                "Println \"a\nb\"\r\nPrintln \"" + kept + "\"\r\n", ""},
       }) {
    Folder folder;
    folder.Write("in.txt", c.input);
    Piped run = RunPiped(folder, {"-SL"}, "in.txt\nout.pps\n");
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(folder.Read("out.pps"), c.output) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_NE(run.out.find("Morvane Release'96\n"), std::string::npos) << c.what;
  }
}

// A shell's `||` and a make see the failure: its number and the reason.
TEST(PipedTest, AnInputThatCannotBeOpenedEndsWithItsErrorNumber) {
  Folder folder;
  ASSERT_EQ(mkdir(folder.Path("folder").c_str(), 0755), 0);
  struct Case {
    const char* input;
    int code;
    const char* reason;
  };
  for (const Case& c : {Case{"nosuch.txt", 2, "No such file or directory"},
                        Case{"nodir/in.txt", 3, "No such file or directory"},
                        Case{"folder", 5, "Is a directory"}}) {
    Piped run = RunPiped(folder, {"-SL"}, std::string(c.input) + "\nout.pps\n");
    EXPECT_EQ(run.code, c.code) << c.input;
    EXPECT_EQ(run.err, std::string("lindra: ") + c.input + ": " + c.reason + "\n");
    EXPECT_EQ(run.out, std::string("┌─■ File To Convert.:") + c.input +
                           "\n"
                           "└┬■ OutPut File.....:\n"
                           " ├───────────────────────────-----····\n");
    EXPECT_FALSE(folder.Exists("out.pps"));
  }
}

// A transcript that is lost is a failure of the run: told, and with its
// number as the exit code where the run would have ended with 0.
TEST(PipedTest, ATranscriptThatCannotBeWrittenIsReported) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    Out to;
    int code;
    std::string err;
  };
  const std::string full = "lindra: standard output: No space left on device\n";
  const std::string bad = "lindra: standard output: Bad file descriptor\n";
  const Case cases[] = {
      // A run that would have ended with 0 ends with the failure's number.
      {{"-SL"}, "in.txt\nout.pps\n", Out::kDevFull, 101, full},
      {{"-SL"}, "in.txt\nout.pps\n", Out::kReadOnly, 162, bad},
      // Any other exit code stays, and both failures are told.
      {{}, "", Out::kDevFull, 1, full},
      {{"-SL"},
       "nosuch.txt\n",
       Out::kDevFull,
       2,
       "lindra: nosuch.txt: No such file or directory\n" + full},
      {{"-SL"},
       "in.txt\nin.txt\n",
       Out::kDevFull,
       5,
       "lindra: in.txt: the output is the input file\n" + full},
  };
  for (const Case& c : cases) {
    std::remove(folder.Path("out.pps").c_str());
    Piped run = RunPiped(folder, c.args, c.keys, c.to);
    EXPECT_EQ(run.code, c.code) << c.keys;
    EXPECT_EQ(run.err, c.err) << c.keys;
    if (c.code >= 101) {
      EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
    }
  }
  EXPECT_EQ(folder.Read("in.txt"), "a\r\n");
}

// Nobody is left to read the transcript: the run ends as it would have.
TEST(PipedTest, AReaderThatWentAwayEndsQuietly) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\nout.pps\n", Out::kClosedPipe);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(RunPiped(folder, {"-SL"}, "nosuch.txt\n", Out::kClosedPipe).code, 2);
}

// The same from a shell: `lindra ... | head -c1` takes the transcript's first
// byte, whether head has gone before the transcript is written or after.
TEST(PipedTest, HeadTakesTheFirstByteOfTheTranscript) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  std::string lindra;
  for (const std::string& word : LindraCommand({"-SL"})) lindra += " '" + word + "'";
  const std::string script = "cd '" + folder.Path() + "' && { printf 'in.txt\\nout.pps\\n' |" +
                             lindra + " 2>err.txt; echo $? >code.txt; } | head -c1 >first.txt";
  ASSERT_EQ(std::system(script.c_str()), 0) << script;
  EXPECT_EQ(folder.Read("code.txt"), "0\n");
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("first.txt"), "\xE2");  // the first byte of the form's ┌
  EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
}

TEST(PipedTest, TheTranscriptComesBeforeTheRunTimeErrorReport) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\n/dev/full\n");
  EXPECT_EQ(run.code, 101);
  size_t transcript = run.out.find(" ├─■ Working [ ]\n");
  size_t report = run.out.find("Runtime error 101 at 0003:");
  ASSERT_NE(transcript, std::string::npos) << run.out;
  ASSERT_NE(report, std::string::npos) << run.out;
  EXPECT_LT(transcript, report);
  EXPECT_EQ(run.out.substr(run.out.size() - 3), ".\r\n");
  EXPECT_EQ(run.err, "lindra: /dev/full: No space left on device\n");
}

TEST(PipedTest, TheUsageScreenAsText) {
  Folder folder;
  Piped run = RunPiped(folder, {}, "");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.substr(0, 20), "       Convert Ascii");
  EXPECT_NE(run.out.find("\n  Usage: lindra.exe  -Options\n"), std::string::npos);
  const std::string last = "                             -U   UserDefine\n";
  ASSERT_GE(run.out.size(), last.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
}

// A piped name reaches the file system exactly as it came, or the program
// ends without creating or emptying any file: exit code 1 and one line on
// standard error that names the line of the keys and the reason.  Each
// stands beside the file that the name used to reach instead.
TEST(PipedTest, ALineThatCannotBeTypedAsItStandsIsRefused) {
  struct Case {
    std::string output_name;     // the second line of the keys
    std::string emptied_before;  // the file that it used to empty
    std::string message;
  };
  const std::string a126(126, 'a');
  const Case cases[] = {
      {"report€.txt", "report.txt",
       "lindra: keys, line 2: \"report€.txt\": '€' has no code page 437 form; no file was "
       "written\n"},
      {"song♪.txt", "song",
       "lindra: keys, line 2: \"song♪.txt\": '♪' is the glyph of the control code 0Dh, not a "
       "character; no file was written\n"},
      {"ab←cd.txt", "cd.txt",
       "lindra: keys, line 2: \"ab←cd.txt\": '←' is the glyph of the control code 1Bh, not a "
       "character; no file was written\n"},
      {"new\xe9.txt", "newΘ.txt",
       "lindra: keys, line 2: \"new\\xE9.txt\": \\xE9 is not UTF-8; no file was written\n"},
      {a126 + ".bak", a126,
       "lindra: keys, line 2: longer than the 126 characters a line holds; no file was "
       "written\n"},
      {"out\t.pps", "out.pps",
       "lindra: keys, line 2: \"out\\x09.pps\": \\x09 is a control code, not an editing key; "
       "no file was written\n"},
      {"out\x1a.pps", "out.pps",
       "lindra: keys, line 2: \"out\\x1A.pps\": \\x1A is a control code, not an editing key; "
       "no file was written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_name);
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    folder.Write(c.emptied_before, "keep me\r\n");
    Piped run = RunPiped(folder, {"-SL"}, "in.txt\n" + c.output_name + "\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(folder.Read(c.emptied_before), "keep me\r\n");
    EXPECT_EQ(folder.Read("in.txt"), "a\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              2);
    // The transcript is as at every end: the form, with the first answer.
    EXPECT_NE(run.out.find("┌─■ File To Convert.:in.txt\n"), std::string::npos) << run.out;
  }
}

// Piped keys and the input cannot share one pipe: the keys are read ahead in
// blocks, so the input would start somewhere in its first block and the run
// would end with 0.  Such an input is refused as the program's own standard
// input, with error 5, before the output is asked for.
TEST(PipedTest, TheInputMayNotBeThePipeThatHoldsTheKeys) {
  for (const std::string name : {"/dev/stdin", "/proc/self/fd/0"}) {
    SCOPED_TRACE(name);
    Folder folder;
    Piped run = RunPiped(folder, {"-SL"}, name + "\nout.pps\none\r\ntwo\r\n");
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(run.err,
              "lindra: " + name +
                  ": the input is the program's own standard input, which holds the keys\n");
    EXPECT_FALSE(folder.Exists("out.pps"));
    EXPECT_EQ(run.out.find("OutPut File.....:out.pps"), std::string::npos) << run.out;
  }
}

// A keys file made on DOS may end in Ctrl-Z, as a DOS text file does, also
// right behind its last name: the keys end there, and nothing after the
// Ctrl-Z is a key.
TEST(PipedTest, ACtrlZEndsTheKeysAsItEndsADosTextFile) {
  for (const std::string keys :
       {"in.txt\r\nout.pps\x1a", "in.txt\r\nout.pps\x1a\r\n", "in.txt\r\nout.pps\r\n\x1a",
        "in.txt\r\nout.pps\x1a\r\nx\xe2\x82\xac\n"}) {
    SCOPED_TRACE(keys);
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    Piped run = RunPiped(folder, {"-SL"}, keys);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
  }
}

// The message quotes a refused line, but never hands the terminal that shows
// standard error a control character to act on: a C1 control such as CSI
// (U+009B) or NEL (U+0085), which no code page 437 character is, is written
// as its escaped bytes, as the C0 ones are.
TEST(PipedTest, TheMessageOfARefusedLineHoldsNoControlCharacter) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"},
                       "in.txt\nx\xc2\x9b"
                       "2J\xc2\x85y\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "lindra: keys, line 2: \"x\\xC2\\x9B2J\\xC2\\x85y\": \\xC2\\x9B has no code page 437 "
            "form; no file was written\n");
  EXPECT_FALSE(folder.Exists("x"));
}

// Keys that cannot be read are no end of the keys, which would be an empty
// name: the program says why on standard error and ends with the DOS error
// number of the failure, 5 for a directory.
TEST(PipedTest, KeysThatCannotBeReadAreReported) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "", Out::kPipe, folder.Path());
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err, "lindra: keys: Is a directory\n");
}

// A refused character that shows nothing (a byte order mark, a zero-width
// space, a direction mark) is named by its code point, and its bytes in the
// quoted line are escaped, so that the message says what was refused.
TEST(PipedTest, ARefusedInvisibleCharacterIsNamedByItsCodePoint) {
  struct Case {
    std::string keys, message;
  };
  const Case cases[] = {
      {"\xef\xbb\xbfin.txt\n",
       "lindra: keys, line 1: \"\\xEF\\xBB\\xBFin.txt\": U+FEFF has no code page 437 form; "
       "no file was written\n"},
      {"in.txt\nout\xe2\x80\x8b.pps\n",
       "lindra: keys, line 2: \"out\\xE2\\x80\\x8B.pps\": U+200B has no code page 437 form; "
       "no file was written\n"},
      {"in.txt\nout\xe2\x80\x8f.pps\n",
       "lindra: keys, line 2: \"out\\xE2\\x80\\x8F.pps\": U+200F has no code page 437 form; "
       "no file was written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    Piped run = RunPiped(folder, {"-SL"}, c.keys);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(folder.Exists("out.pps"));
  }
}

// The prefix and the suffix are kept as they came too: a tab that the line
// editor would drop is refused before the form is drawn.
TEST(PipedTest, AUserStyleWithATabIsRefused) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-U"}, "\tPrint \"\n\"\nin.txt\nout.pps\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "lindra: keys, line 1: \"\\x09Print \"\": \\x09 is a control code, not an editing "
            "key; no file was written\n");
  EXPECT_FALSE(folder.Exists("out.pps"));
}

TEST(PipedTest, ARefusedFirstLineOpensNothing) {
  Folder folder;
  folder.Write("in", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in\xe2\x98\xba\nout.pps\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "lindra: keys, line 1: \"in☺\": '☺' is the glyph of the control code 01h, not a "
            "character; no file was written\n");
  EXPECT_FALSE(folder.Exists("out.pps"));
}

TEST(PipedTest, NamesOfCodePageCharactersRoundTrip) {
  Folder folder;
  folder.Write("é ß ░.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-P"}, "é ß ░.txt\nÇü─█.pas\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Read("Çü─█.pas"), "Write('a');\r\n");
}

// A 00h byte and the next one are a key without a character (here Left),
// as on DOS: the line editor ignores it.
TEST(PipedTest, A00hByteAndTheNextAreAKeyWithoutACharacter) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-P"}, std::string("in.txt\0\x4b\nout.pas\n", 17));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.pas"), "Write('a');\r\n");
  EXPECT_FALSE(folder.Exists("in.txtK"));
}

}  // namespace
}  // namespace e2e
