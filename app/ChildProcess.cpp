/*
 * Starts a program directly through posix_spawn with its standard output tied to a pipe, appends
 * what it reads to the caller's string until end of file, then reaps the child and sorts a normal
 * exit from an end by signal.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace cw {

std::string ChildProcess::SelfPath(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec || self.empty() ? std::string(argv0 ? argv0 : "") : self.string();
}

bool ChildProcess::Run(const std::string& exe, const std::vector<std::string>& args, std::string& output, int& status,
                       std::string& error) {
  int fds[2];
  // Close-on-exec keeps both pipe ends from leaking into the child; the copy dup2 makes at
  // standard output does not carry that flag.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our write end has to go before reading: while it is open, read would never report end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    error = "cannot start " + exe + ": " + std::strerror(spawned);
    return false;
  }
  // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) output.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) {
      error = std::string("lost the child process: ") + std::strerror(errno);
      return false;
    }
  if (!WIFEXITED(wstatus)) {
    error = exe + " ended by signal " + std::to_string(WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
    return false;
  }
  status = WEXITSTATUS(wstatus);
  return true;
}

}  // namespace cw
