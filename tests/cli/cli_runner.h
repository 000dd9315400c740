// Runs the built linkdex-cli as a child process with its own arguments,
// environment additions and stdin, and returns its exit code and output.
// Every wait is bounded: a child still running after the limit is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

// code stays -1 when the pipes or the child could not be made, which no exit status equals.
struct CliRun {
  int code = -1;
  std::string out, err;
};

// Spawns args[0], which must be a path because posix_spawn does not search PATH, feeds it input
// and gathers both outputs until they close or the limit passes.
inline CliRun runProgram(std::vector<std::string> args, const std::vector<std::string>& env = {},
                         const std::string& input = "", int limitSeconds = 60,
                         const std::string& cwd = "") {
  int inPipe[2], outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the child from inheriting the spare pipe ends; the copies dup2 makes on 0, 1
  // and 2 stay open in it.
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
      pipe2(errPipe, O_CLOEXEC) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> envStrings;
  // A variable in env replaces the inherited one of the same name, so HOME=/x leaves a single
  // HOME.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string s = *e;
    const std::string key = s.substr(0, s.find('='));
    bool replaced = false;
    for (const std::string& add : env) replaced |= add.substr(0, add.find('=')) == key;
    // Proxies would take the loopback requests elsewhere.
    if (!replaced && key.find("proxy") == std::string::npos &&
        key.find("PROXY") == std::string::npos) {
      envStrings.push_back(s);
    }
  }
  for (const std::string& add : env) envStrings.push_back(add);
  // argv and envp point into args and envStrings, which must not change until the spawn.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here, or outPipe and errPipe would not report their end after
  // it exits.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  CliRun run;
  if (rc != 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }
  // Without this, writing to a child that exited early would kill the test program. It stays set
  // for the whole process.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    [[maybe_unused]] const ssize_t w = write(inPipe[1], input.data(), input.size());
  }
  // Gives the child the end of its stdin.
  close(inPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  // Both outputs are read in turn, so a child filling one pipe is not stuck while the other is
  // awaited.
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check.
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        // poll passes over a negative descriptor.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  for (pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 128 plus its number: SIGKILL, 9, gives 137.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
