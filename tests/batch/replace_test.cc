// An output replaced as the file it was: the temporary file open to its
// owner alone from the start, then given the replaced file's owner, group,
// mode, access control list and extended attributes; and every signal that
// ends the program removes the temporary file before it ends it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch_run.h"

namespace batch_test {
namespace {

using e2e::Folder;
using Names = std::vector<std::string>;

// The exit code that says the child could not make its mode changes do
// nothing.
constexpr int kNoFilter = 124;

// Makes every change of a file's mode do nothing and succeed, for this
// process and the program it runs: a file then keeps the mode it was
// created with.
bool ModeChangesDoNothing() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat, 2, 0),
#ifdef SYS_fchmodat2
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat2, 1, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat, 1, 0),
#endif
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// lindra-batch started in folder, its standard streams /dev/null unless
// input is given, without waiting for it.
struct Start {
  std::vector<std::string> args;
  std::string input;  // a file to read standard input from (a FIFO)
  mode_t umask = 022;
  bool mode_changes_do_nothing = false;
  int ignored_signal = 0;  // ignored from the start
};
pid_t StartBatch(const Folder& folder, const Start& start) {
  std::vector<std::string> command = BatchCommand(start.args);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(folder.Path().c_str()) != 0) _exit(120);
    const int in = start.input.empty() ? null : open(start.input.c_str(), O_RDONLY);
    if (in < 0) _exit(121);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    umask(start.umask);
    // No core file of the signals that would write one.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; s++) signal(s, SIG_DFL);
    if (start.ignored_signal != 0) signal(start.ignored_signal, SIG_IGN);
    if (start.mode_changes_do_nothing && !ModeChangesDoNothing()) _exit(kNoFilter);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The wait status of pid, killed when it has not ended in 20 s.
int Wait(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 2000; i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return status;
}

// The access control list and the extended attributes of a file, as
// getfacl and getfattr show them, without the file's name.
std::string MetadataOf(const std::string& path) {
  const std::string command = "cd \"$(dirname '" + path + "')\" && getfacl -p \"$(basename '" +
                              path + "')\" 2>&1 && getfattr -d -m - \"$(basename '" + path +
                              "')\" 2>&1";
  std::string shown;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) shown.append(buffer, n);
  pclose(pipe);
  std::string kept;
  size_t from = 0;
  while (from < shown.size()) {
    size_t end = shown.find('\n', from);
    if (end == std::string::npos) end = shown.size();
    const std::string line = shown.substr(from, end - from);
    if (line.rfind("# file:", 0) != 0) kept += line + "\n";
    from = end + 1;
  }
  return kept;
}

bool HaveAttributeTools() {
  return system(
             "{ command -v setfacl && command -v getfacl && command -v setfattr && "
             "command -v getfattr; } >/dev/null 2>&1") == 0;
}

bool Shell(const Folder& folder, const std::string& command) {
  return system(("cd '" + folder.Path() + "' && " + command).c_str()) == 0;
}

// The temporary file is created open to its owner alone: with the changes
// of mode made to do nothing, a replaced file that only its owner may read
// still may be read by nobody else.
TEST(ReplaceTest, TheTemporaryFileIsOpenToItsOwnerAlone) {
  Folder folder;
  chmod(folder.Path().c_str(), 0755);
  folder.Write("a.txt", "Println \"SECRET\"\n");
  folder.Write("a.pps", "old\n");
  chmod(folder.Path("a.pps").c_str(), 0600);
  Start start;
  start.args = {"-SL", "a.txt"};
  start.umask = 0;
  start.mode_changes_do_nothing = true;
  const int status = Wait(StartBatch(folder, start));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoFilter) {
    GTEST_SKIP() << "the mode changes cannot be made to do nothing here";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct stat st;
  ASSERT_EQ(stat(folder.Path("a.pps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(folder.Read("a.pps"), "old\n");
}

// Who converts, and over what: the owner and the group of the replaced
// file, its mode and its access control list, then what the output has.
struct KeptCase {
  const char* name;
  bool as_nobody;
  const char* owner;  // chown's argument for the replaced file
  mode_t mode;
  const char* access_list;  // setfacl -m's argument, or ""
  // What the output has: its owner and group, its mode, and getfacl's
  // lines of the entries ("" for the replaced file's own, unchanged).
  uid_t uid;
  gid_t gid;
  mode_t kept_mode;
  const char* kept_list;
};

const KeptCase kKeptCases[] = {
    {"RootOverItsOwnFile", false, "0:0", 0640, "u:65534:rw-", 0, 0, 0660, ""},
    // The owner may still write it.
    {"RootOverAnotherUsersFile", false, "65534:65534", 0600, "u:0:r--", 65534, 65534, 0640, ""},
    // Nobody may not make the output root's: the group it gets (nobody's
    // own) has no more than everyone else had.
    {"AnotherUserOverRootsFile", true, "0:0", 0664, "u:65534:rw-", 65534, 65534, 0664,
     "# owner: nobody\n# group: nogroup\nuser::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\n"
     "other::r--\n"},
    {"AnotherUserOverRootsFileWithoutAList", true, "0:0", 0676, "", 65534, 65534, 0666,
     "# owner: nobody\n# group: nogroup\nuser::rw-\ngroup::rw-\nother::rw-\n"},
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptTest : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptTest, TheOutputIsTheFileItWas) {
  const KeptCase& c = GetParam();
  if (!HaveAttributeTools()) GTEST_SKIP() << "setfacl, getfacl, setfattr or getfattr not found";
  if (geteuid() != 0) GTEST_SKIP() << "the owners are set by root";
#ifdef LINDRA_LAUNCHER
  if (c.as_nobody) GTEST_SKIP() << "the copy for nobody does not run under a launcher";
#endif
  Folder folder;
  chmod(folder.Path().c_str(), 0777);
  folder.Write("a.txt", "a\n");
  folder.Write("a.pps", "old\n");
  ASSERT_TRUE(Shell(folder, std::string("chown ") + c.owner + " a.pps"));
  chmod(folder.Path("a.pps").c_str(), c.mode);
  if (*c.access_list != '\0') {
    ASSERT_TRUE(Shell(folder, std::string("setfacl -m ") + c.access_list + " a.pps"));
  }
  if (!Shell(folder, "setfattr -n user.note -v hello a.pps 2>/dev/null")) {
    GTEST_SKIP() << "the folder's file system keeps no extended attributes of users";
  }
  const std::string before = MetadataOf(folder.Path("a.pps"));
  RunSetup setup;
  std::string program = LINDRA_BATCH_BINARY;
  if (c.as_nobody) {
    setup.as_nobody = true;
    program = folder.Path("lindra-batch");
    std::filesystem::copy_file(LINDRA_BATCH_BINARY, program);
    chmod(program.c_str(), 0755);
  }
  const e2e::Piped run = RunProgram(folder, BatchCommand({"-SL", "a.txt"}, program), setup);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
  struct stat st;
  ASSERT_EQ(stat(folder.Path("a.pps").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, c.uid);
  EXPECT_EQ(st.st_gid, c.gid);
  EXPECT_EQ(st.st_mode & 07777, c.kept_mode);
  const std::string after = MetadataOf(folder.Path("a.pps"));
  if (*c.kept_list == '\0') {
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(after.substr(0, after.find("\n\n") + 1), c.kept_list);
    EXPECT_NE(after.find("user.note=\"hello\"\n"), std::string::npos) << after;
  }
  EXPECT_EQ(FilesOf(folder).size(), c.as_nobody ? 3u : 2u);
  if (c.uid == 65534) {
    // Its owner may write it.
    setup.as_nobody = true;
    const e2e::Piped again = RunProgram(folder, {"/bin/sh", "-c", "echo mine >>a.pps"}, setup);
    EXPECT_EQ(again.code, 0) << again.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, KeptTest, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& info) {
                           return std::string(info.param.name);
                         });

// An attribute that cannot be copied leaves the previous output: nobody
// may write the file but not read its attributes.
TEST(ReplaceTest, AnAttributeThatCannotBeKeptLeavesThePreviousOutput) {
  if (!HaveAttributeTools()) GTEST_SKIP() << "setfacl, getfacl, setfattr or getfattr not found";
  if (geteuid() != 0) GTEST_SKIP() << "the owners are set by root";
#ifdef LINDRA_LAUNCHER
  GTEST_SKIP() << "the copy for nobody does not run under a launcher";
#endif
  Folder folder;
  chmod(folder.Path().c_str(), 0777);
  folder.Write("a.txt", "a\n");
  folder.Write("a.pps", "old\n");
  chmod(folder.Path("a.pps").c_str(), 0662);
  if (!Shell(folder, "setfattr -n user.note -v hello a.pps 2>/dev/null")) {
    GTEST_SKIP() << "the folder's file system keeps no extended attributes of users";
  }
  RunSetup setup;
  setup.as_nobody = true;
  const std::string program = folder.Path("lindra-batch");
  std::filesystem::copy_file(LINDRA_BATCH_BINARY, program);
  chmod(program.c_str(), 0755);
  const e2e::Piped run = RunProgram(folder, BatchCommand({"-SL", "a.txt"}, program), setup);
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err,
            "lindra-batch: a.pps: cannot keep its extended attribute user.note: Permission "
            "denied\n");
  EXPECT_EQ(folder.Read("a.pps"), "old\n");
  EXPECT_EQ(FilesOf(folder), (Names{"a.pps", "a.txt", "lindra-batch"}));
}

// A new output in a folder with a default access control list gets it as
// any new file there does, the umask aside.
TEST(ReplaceTest, ANewOutputTakesTheFoldersDefaultList) {
  if (!HaveAttributeTools()) GTEST_SKIP() << "setfacl, getfacl, setfattr or getfattr not found";
  Folder folder;
  folder.Write("a.txt", "a\n");
  if (!Shell(folder, "setfacl -d -m u:65534:rwx,g::r-x,o::r-- . 2>/dev/null")) {
    GTEST_SKIP() << "the folder's file system keeps no access control lists";
  }
  const int made = open(folder.Path("made").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(made, 0);
  close(made);
  Start start;
  start.args = {"-SL", "a.txt"};
  start.umask = 077;
  const int status = Wait(StartBatch(folder, start));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(MetadataOf(folder.Path("a.pps")), MetadataOf(folder.Path("made")));
}

// Every signal that ends the program, sent in the middle of a file (SIGINT
// is Ctrl-C): the temporary file goes, the previous output stays, and the
// program ends by that signal, so that a shell loop or a make stops too.
class SignalCleanupTest : public testing::TestWithParam<int> {};

TEST_P(SignalCleanupTest, RemovesTheTemporaryFileAndEndsByIt) {
  const int signal_number = GetParam();
#ifdef LINDRA_LAUNCHER
  if (signal_number == SIGRTMAX) GTEST_SKIP() << "the emulator keeps that signal for itself";
  // qemu-user leaves SIGSEGV and SIGBUS unblocked in every thread for its
  // own faults, so the kernel may hand a sent one to the writer's thread,
  // which blocks every signal: the emulator then holds it there for good.
  if (signal_number == SIGSEGV || signal_number == SIGBUS) {
    GTEST_SKIP() << "the emulator may hold a sent SIGSEGV or SIGBUS in a thread that blocks it";
  }
#endif
  Folder folder;
  folder.Write("out.pps", "previous\n");
  ASSERT_EQ(mkfifo(folder.Path("in.fifo").c_str(), 0644), 0);
  Start start;
  start.args = {"-SL", "-o", "out.pps", "in.fifo"};
  const pid_t pid = StartBatch(folder, start);
  const int fifo = open(folder.Path("in.fifo").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  std::string lines;
  while (lines.size() < 200000) lines += "a line that goes on\n";
  ASSERT_EQ(write(fifo, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // The temporary file is there once the output is open.
  bool temporary = false;
  for (int i = 0; i < 500 && !temporary; i++) {
    temporary = FilesOf(folder).size() == 3;
    if (!temporary) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(temporary);
  kill(pid, signal_number);
  const int status = Wait(pid);
  close(fifo);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
  EXPECT_EQ(FilesOf(folder), (Names{"in.fifo", "out.pps"}));
  EXPECT_EQ(folder.Read("out.pps"), "previous\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCleanupTest,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
                                         SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,
                                         SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGPOLL,
                                         SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param);
                         });

// A signal that the program was started to ignore stays ignored, and a
// write past the file size limit is a full disk: the run goes on.
TEST(ReplaceTest, AnIgnoredSignalStaysIgnored) {
  for (int signal_number : {SIGUSR1, SIGRTMIN, SIGTERM}) {
    Folder folder;
    ASSERT_EQ(mkfifo(folder.Path("in.fifo").c_str(), 0644), 0);
    Start start;
    start.args = {"-SL", "-o", "out.pps", "in.fifo"};
    start.ignored_signal = signal_number;
    const pid_t pid = StartBatch(folder, start);
    const int fifo = open(folder.Path("in.fifo").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(write(fifo, "a\n", 2), 2);
    for (int i = 0; i < 500 && FilesOf(folder).size() < 2; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, signal_number);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(fifo, "b\n", 2), 2);
    close(fifo);
    const int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal_number << " " << status;
    EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\nPrintln \"b\"\r\n");
  }
}

}  // namespace
}  // namespace batch_test
