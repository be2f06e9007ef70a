#pragma once
// A program of the test's own started as a user starts it, with a few variables added to the
// environment and its standard output and error in files; waited for, or stopped by its
// process id (SIGTERM) when the object goes.

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit::test
{

class ChildProcess
{
public:
  // arguments[0] is looked up on PATH; environment entries are "NAME=value" and replace the
  // test's own variables of those names. Output goes to
  // outputFile (standard output and error alike). Check Started().
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outputFile)
  {
    std::vector<std::string> text(arguments);
    std::vector<char*> argv;
    for (std::string& argument : text) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables(environment);
    const auto given = [&environment](const std::string& variable)
    {
      const std::string name = variable.substr(0, variable.find('=') + 1);
      for (const std::string& entry : environment)
        if (entry.compare(0, name.size(), name) == 0) return true;
      return false;
    };
    for (char** variable = environ; *variable; ++variable)
      if (!given(*variable)) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  [[nodiscard]] bool Started() const noexcept { return pid > 0; }
  // Whether it is still running (not yet waited for).
  [[nodiscard]] bool Running()
  {
    if (pid <= 0) return false;
    int waited = 0;
    if (::waitpid(pid, &waited, WNOHANG) == pid)
    {
      status = waited;
      pid = -1;
      return false;
    }
    return true;
  }
  // Waits for the end; the exit status, or -1 when it ended by a signal or never started.
  int Wait()
  {
    if (pid > 0)
    {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
      {
      }
      pid = -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // SIGTERM, then waits; the exit status as Wait gives it.
  int Stop()
  {
    if (pid > 0) ::kill(pid, SIGTERM);
    return Wait();
  }

private:
  pid_t pid = -1;
  int status = -1;
};

} // namespace kit::test
