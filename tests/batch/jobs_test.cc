// lindra-batch -j end to end: every file comes out as in a run of one job
// (its output, its lines on standard error in the order of the files, the
// exit code of the first failure), also where two outputs are one file by
// two names; Ctrl-C ends every job and leaves no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "batch_run.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

// Lines of 200 to 300 characters, about half of them cut, of about bytes
// in all; seed makes each file its own.
std::string LongLines(size_t bytes, unsigned seed) {
  std::string text;
  unsigned n = seed;
  while (text.size() < bytes) {
    n = n * 1103515245u + 12345u;
    const size_t length = 200 + (n >> 16) % 101;
    for (size_t i = 0; i < length; i++) text += static_cast<char>('a' + (i * 7 + n) % 26);
    text += "\r\n";
  }
  return text;
}

// Inputs large enough that their conversions overlap, each with some
// thousands of cut lines on standard error.
void WriteInputs(const Folder& folder) {
  const char* names[] = {"a.txt", "b.txt", "c.txt", "d.txt"};
  const size_t sizes[] = {1500000, 3000000, 2000000, 4000000};
  for (unsigned i = 0; i < 4; i++) folder.Write(names[i], LongLines(sizes[i], i + 1));
}

// What the folder holds: each name with its link's target, or its bytes'
// size and hash and its count of links.
std::map<std::string, std::string> Contents(const Folder& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : FilesOf(folder)) {
    const std::filesystem::path path = folder.Path(name);
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      contents[name] = "-> " + std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(st.st_mode)) {
      const std::string bytes = folder.Read(name);
      contents[name] = std::to_string(bytes.size()) + " bytes, hash " +
                       std::to_string(std::hash<std::string>()(bytes)) + ", " +
                       std::to_string(st.st_nlink) + " links";
    } else {
      contents[name] = "other";
    }
  }
  return contents;
}

std::string WithoutCutLines(const std::string& err) {
  std::string kept;
  size_t from = 0;
  while (from < err.size()) {
    size_t end = err.find('\n', from);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(from, end - from);
    if (line.find(": line cut to 255 characters") == std::string::npos) kept += line;
    from = end;
  }
  return kept;
}

RunSetup Keys(const std::string& keys) {
  RunSetup setup;
  setup.keys = keys;
  return setup;
}

RunSetup Limit(long max_file_size) {
  RunSetup setup;
  setup.max_file_size = max_file_size;
  return setup;
}

// Every case is run in two folders set up alike, with one job and with
// four; everything must come out the same.  Without the waits of -j the
// cases of one output by two names write both files, or the later one
// over the earlier, with its cut lines told.
TEST(JobsTest, EveryFileComesOutAsInOneJob) {
  struct Case {
    const char* what;
    std::function<void(const Folder&)> setup;
    std::vector<std::string> args;
    RunSetup run;
    int code;                                     // as one job ends
    std::vector<std::string> jobs = {"-j", "4"};  // the option of the second run
    // How many cut lines are told before a failed write is, even in one
    // job: the writer's thread tells it by a later write.
    bool cut_lines_vary = false;
  };
  const auto symlink_to = [](const char* target, const char* name) {
    return [=](const Folder& folder) { ASSERT_EQ(symlink(target, folder.Path(name).c_str()), 0); };
  };
  const Case cases[] = {
      {"failures among the files, with -v",
       [](const Folder& folder) {
         folder.Write("bad\x01name.txt", "a line\r\n");
         std::filesystem::create_directory(folder.Path("folder.txt"));
       },
       {"-SL", "-v", "a.txt", "missing.txt", "b.txt", "bad\x01name.txt", "folder.txt", "c.txt"},
       {},
       2},
      {"one output as a.pps and ./a.pps",
       nullptr,
       {"-PL", "-v", "a.txt", "./a.txt", "b.txt"},
       {},
       5},
      {"one output through a link to it",
       [&](const Folder& folder) {
         folder.Write("a.pps", "old\n");
         symlink_to("a.pps", "b.pps")(folder);
       },
       {"-SL", "a.txt", "b.txt"},
       {},
       5},
      {"one output through a link to what is not there yet",
       symlink_to("a.pps", "c.pps"),
       {"-SL", "a.txt", "b.txt", "c.txt"},
       {},
       5},
      {"one output through a folder's link",
       [](const Folder& folder) {
         std::filesystem::create_directory(folder.Path("sub"));
         ASSERT_EQ(symlink("..", folder.Path("sub/up").c_str()), 0);
       },
       {"-SL", "b.txt", "a.txt", "sub/up/a.txt"},
       {},
       5},
      {"two outputs that are hard links of one file: both are replaced",
       [](const Folder& folder) {
         folder.Write("a.pps", "old\n");
         ASSERT_EQ(link(folder.Path("a.pps").c_str(), folder.Path("b.pps").c_str()), 0);
       },
       {"-SL", "a.txt", "b.txt"},
       {},
       0},
      {"outputs that are inputs, one made by an earlier file",
       [](const Folder& folder) { folder.Write("a.pps", "an input\r\n"); },
       {"-SL", "-v", "a.txt", "a.pps", "b.txt", "b.pps", "c.txt"},
       {},
       5},
      {"inputs of UTF-8 text among others: the run's one notice names them",
       [](const Folder& folder) {
         folder.Write("u1.txt", "caf\xC3\xA9\r\n");
         folder.Write("u2.txt", "\xE2\x95\x90\r\n");
       },
       {"-SL", "a.txt", "u1.txt", "b.txt", "u2.txt"},
       {},
       0},
      {"standard input among the files",
       nullptr,
       {"-SL", "-v", "a.txt", "-", "b.txt"},
       Keys("from standard input\r\n"),
       0},
      {"outputs cut short by a limit on a file's size",
       nullptr,
       {"-SL", "a.txt", "b.txt", "c.txt", "d.txt"},
       Limit(2500000),
       101,
       {"--jobs", "0"},
       true},
  };
  for (const Case& c : cases) {
    std::vector<Piped> runs;
    std::vector<std::map<std::string, std::string>> contents;
    for (const bool jobs : {false, true}) {
      Folder folder(Folder::Where::kSharedMemory);
      WriteInputs(folder);
      if (c.setup) c.setup(folder);
      std::vector<std::string> args = c.args;
      if (jobs) args.insert(args.begin(), c.jobs.begin(), c.jobs.end());
      runs.push_back(RunBatch(folder, args, c.run));
      contents.push_back(Contents(folder));
    }
    EXPECT_EQ(runs[0].code, c.code) << c.what << "\n" << runs[0].err.substr(0, 2000);
    EXPECT_EQ(runs[1].code, runs[0].code) << c.what;
    EXPECT_EQ(runs[1].out, runs[0].out) << c.what;
    if (c.cut_lines_vary) {
      for (Piped& run : runs) run.err = WithoutCutLines(run.err);
    }
    EXPECT_TRUE(runs[1].err == runs[0].err) << c.what;
    EXPECT_EQ(contents[1], contents[0]) << c.what;
  }
}

// The order of the lines is the files', whichever job ends first: a long
// file first, short ones after it that end long before it.
TEST(JobsTest, LinesComeInTheOrderOfTheFiles) {
  Folder folder(Folder::Where::kSharedMemory);
  folder.Write("long.txt", LongLines(6000000, 7));
  for (const char* name : {"s1.txt", "s2.txt", "s3.txt"}) folder.Write(name, "a line\r\n");
  const Piped run = RunBatch(
      folder, {"-j", "4", "-SL", "--cut", "-v", "long.txt", "s1.txt", "missing.txt", "s2.txt"});
  EXPECT_EQ(run.code, 2);
  const size_t last_cut = run.err.rfind("lindra-batch: long.txt:");
  const size_t long_done = run.err.find("long.txt -> long.pps: ");
  const size_t s1 = run.err.find("s1.txt -> s1.pps: 1 line, CR LF\n");
  const size_t missing = run.err.find("lindra-batch: missing.txt: No such file or directory\n");
  const size_t s2 = run.err.find("s2.txt -> s2.pps: 1 line, CR LF\n");
  ASSERT_NE(s2, std::string::npos) << run.err.substr(0, 1000);
  EXPECT_LT(last_cut, long_done);
  EXPECT_LT(long_done, s1);
  EXPECT_LT(s1, missing);
  EXPECT_LT(missing, s2);
  EXPECT_EQ(s2 + strlen("s2.txt -> s2.pps: 1 line, CR LF\n"), run.err.size());
}

// Ctrl-C, sent to the program alone, while three jobs write: every job
// ends, no temporary file is left, the earlier outputs stay, and the
// program ends by SIGINT.
TEST(JobsTest, CtrlCEndsEveryJobAndLeavesNoTemporaryFile) {
  Folder folder;
  const char* fifos[] = {"a.fifo", "b.fifo", "c.fifo"};
  for (const char* fifo : fifos) {
    ASSERT_EQ(mkfifo(folder.Path(fifo).c_str(), 0644), 0);
    folder.Write(std::string(fifo).substr(0, 1) + ".pps", "previous\n");
  }
  std::vector<std::string> command = BatchCommand({"-j", "3", "-SL", "a.fifo", "b.fifo", "c.fifo"});
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    signal(SIGINT, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string lines;
  while (lines.size() < 200000) lines += "a line that goes on\n";
  std::vector<int> writers;
  for (const char* fifo : fifos) {
    const int fd = open(folder.Path(fifo).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    writers.push_back(fd);
  }
  // Three temporary files once every output is open.
  bool temporaries = false;
  for (int i = 0; i < 500 && !temporaries; i++) {
    temporaries = FilesOf(folder).size() == 9;
    if (!temporaries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(temporaries);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : writers) close(fd);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(FilesOf(folder),
            (std::vector<std::string>{"a.fifo", "a.pps", "b.fifo", "b.pps", "c.fifo", "c.pps"}));
  for (const char* output : {"a.pps", "b.pps", "c.pps"})
    EXPECT_EQ(folder.Read(output), "previous\n");
}

// A worker killed by a signal that ends no run (SIGKILL) fails the file it
// was at, told in its place; the files after it are converted all the
// same, and the exit code is that of the failure.  The worker is the one
// left waiting to open its input, a FIFO with no writer.
TEST(JobsTest, AKilledWorkerFailsItsFileAndTheOthersGoOn) {
  Folder folder;
  ASSERT_EQ(mkfifo(folder.Path("f2.txt").c_str(), 0644), 0);
  std::vector<std::string> args{"-j", "2", "-SL", "-v"};
  for (const char* name : {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"}) {
    if (std::string(name) != "f2.txt") folder.Write(name, "a line\r\n");
    args.push_back(name);
  }
  std::vector<std::string> command = BatchCommand(args);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // so that the test can end it with its workers
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  // The workers of the program; once one is left, with f1's output there.
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  std::vector<pid_t> workers;
  for (int i = 0; i < 1000; i++) {
    workers.clear();
    std::ifstream list(children);
    for (pid_t worker; list >> worker;) workers.push_back(worker);
    if (workers.size() == 1 && folder.Exists("f1.pps")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (workers.size() != 1) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(err[0]);
    FAIL() << workers.size() << " workers left, not one";
  }
  kill(workers[0], SIGKILL);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 162) << status;
  EXPECT_EQ(text,
            "f1.txt -> f1.pps: 1 line, CR LF\n"
            "lindra-batch: f2.txt: its conversion was ended by a signal (Killed)\n"
            "f3.txt -> f3.pps: 1 line, CR LF\n"
            "f4.txt -> f4.pps: 1 line, CR LF\n"
            "f5.txt -> f5.pps: 1 line, CR LF\n"
            "f6.txt -> f6.pps: 1 line, CR LF\n");
  EXPECT_FALSE(folder.Exists("f2.pps"));
}

}  // namespace
}  // namespace batch_test
