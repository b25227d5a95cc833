/*
 * Runs a program in a test's folder as a child process and returns what it wrote and how it ended.
 * The public runners build a command and hand it to Run, which forks, sets the child up from
 * RunSetup and leaves the pipes to e2e::FeedAndCollect. In the child, a failed folder change, file
 * open or user switch exits with 120 to 123, a failed execv with 127.
 */
#include "batch_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "program.h"

namespace batch_test {

std::vector<std::string> BatchCommand(const std::vector<std::string>& args,
                                      const std::string& program) {
  // execv runs the first word: the launcher if the build has one, else program.
  std::vector<std::string> command{
#ifdef LINDRA_LAUNCHER
      LINDRA_LAUNCHER,
#endif
      program};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

namespace {

e2e::Piped Run(const e2e::Folder& folder, std::vector<std::string> command, const RunSetup& setup) {
  std::vector<char*> argv;
  // argv points into command's strings, so command must stay unchanged until execv.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    // Comes before the opens, so relative file names are looked up in the folder.
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    dup2(in[0], 0);
    if (!setup.input_file.empty()) {
      const int file = open(setup.input_file.c_str(), O_RDONLY);
      if (file < 0) _exit(121);
      dup2(file, 0);
      close(file);
    }
    dup2(out[1], 1);
    if (!setup.output_file.empty()) {
      // Without O_TRUNC the file keeps its content, which tests check afterwards.
      const int file = open(setup.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (file < 0) _exit(122);
      dup2(file, 1);
      close(file);
    }
    dup2(err[1], 2);
    // A write end of in left open here would keep standard input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (setup.close_stdout) close(1);
    umask(setup.umask);
    if (setup.max_file_size > 0) {
      // Past the limit a write fails as on a full disk; the program itself
      // keeps SIGXFSZ from ending it.
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{static_cast<rlim_t>(setup.max_file_size),
                         static_cast<rlim_t>(setup.max_file_size)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    // The user changes last, since without root the groups could no longer be set.
    if (setup.as_nobody &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(123);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  // The reads of out and err end only once no process holds a write end.
  close(out[1]);
  close(err[1]);
  return e2e::FeedAndCollect(pid, in[1], setup.keys, out[0], err[0], 20000);
}

}  // namespace

e2e::Piped RunBatch(const e2e::Folder& folder, const std::vector<std::string>& args,
                    const RunSetup& setup) {
  return Run(folder, BatchCommand(args), setup);
}

e2e::Piped RunProgram(const e2e::Folder& folder, const std::vector<std::string>& command,
                      const RunSetup& setup) {
  return Run(folder, command, setup);
}

std::vector<std::string> FilesOf(const e2e::Folder& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.Path().c_str());
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir gives no fixed order, and tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

int RunInteractive(const e2e::Folder& folder, const std::string& option, const std::string& in,
                   const std::string& out, const std::string& keys_before) {
  RunSetup setup;
  // With "<<\n>>\n" before, in.txt and ref.out give "<<\n>>\nin.txt\nref.out\n".
  setup.keys = keys_before + in + "\n" + out + "\n";
  return Run(folder, e2e::LindraCommand({option}), setup).code;
}

}  // namespace batch_test
