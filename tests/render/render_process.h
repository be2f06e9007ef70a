#pragma once
// The built ombrix-render started as a user starts it: arguments, working folder, standard
// input from a file or a pipe the test feeds, standard error on a pipe or on a terminal of its
// own (a pseudo-terminal), so that a test sees exactly what each stream says, can wait for a
// line before it signals, and learns how the program ended.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit::render
{

struct ProcessOptions
{
  std::string folder;                 // working folder; empty: the test's own
  std::string stdinFile;              // read as standard input; empty: see stdinPipe
  bool stdinPipe = false;             // standard input from a pipe the test writes (Feed); else /dev/null
  bool stderrTerminal = false;        // standard error on a pseudo-terminal
  unsigned short terminalColumns = 0; // that terminal's width; 0: none said
  bool stdoutFull = false;            // standard output on a pipe filled beforehand: the program's first
                                      // write waits until the test reads (Out() begins with the filler)
};

class RenderProcess
{
public:
  RenderProcess(const std::vector<std::string>& arguments, const ProcessOptions& options)
  {
    std::vector<std::string> text { OMBRIX_RENDER_PATH };
    text.insert(text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : text) argv.push_back(word.data());
    argv.push_back(nullptr);

    int outEnds[2] = { -1, -1 };
    int errEnds[2] = { -1, -1 };
    int inEnds[2] = { -1, -1 };
    if (::pipe2(outEnds, O_CLOEXEC) != 0) return;
    if (options.stdoutFull)
    {
      ::fcntl(outEnds[1], F_SETFL, O_NONBLOCK);
      const std::string block(4096, '.');
      for (ssize_t put = 0; (put = ::write(outEnds[1], block.data(), block.size())) > 0;) filler += std::size_t(put);
      ::fcntl(outEnds[1], F_SETFL, 0);
    }
    if (options.stderrTerminal)
    {
      winsize size {};
      size.ws_col = options.terminalColumns;
      size.ws_row = options.terminalColumns > 0 ? 24 : 0;
      if (::openpty(&errEnds[0], &errEnds[1], nullptr, nullptr, &size) != 0) return;
      ::fcntl(errEnds[0], F_SETFD, FD_CLOEXEC);
      ::fcntl(errEnds[1], F_SETFD, FD_CLOEXEC);
    }
    else if (::pipe2(errEnds, O_CLOEXEC) != 0)
      return;
    if (options.stdinPipe && ::pipe2(inEnds, O_CLOEXEC) != 0) return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    if (options.stdinPipe)
      posix_spawn_file_actions_adddup2(&actions, inEnds[0], STDIN_FILENO);
    else
      posix_spawn_file_actions_addopen(
          &actions, STDIN_FILENO, options.stdinFile.empty() ? "/dev/null" : options.stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errEnds[1], STDERR_FILENO);
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outEnds[1]);
    ::close(errEnds[1]);
    if (options.stdinPipe) ::close(inEnds[0]);
    outRead = outEnds[0];
    errRead = errEnds[0];
    inWrite = inEnds[1];
    if (spawned != 0) pid = -1;
  }

  ~RenderProcess()
  {
    CloseInput();
    if (pid > 0 && !ended)
    {
      ::kill(pid, SIGKILL);
      (void)Wait();
    }
    if (outRead >= 0) ::close(outRead);
    if (errRead >= 0) ::close(errRead);
  }
  RenderProcess(const RenderProcess&) = delete;
  RenderProcess& operator=(const RenderProcess&) = delete;

  [[nodiscard]] bool Started() const noexcept { return pid > 0; }

  // Writes bytes to standard input (ProcessOptions::stdinPipe); whether all went.
  [[nodiscard]] bool Feed(const std::string& bytes) const
  {
    std::size_t done = 0;
    while (done < bytes.size())
    {
      const ssize_t written = ::write(inWrite, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += std::size_t(written);
    }
    return true;
  }
  void CloseInput()
  {
    if (inWrite >= 0) ::close(inWrite);
    inWrite = -1;
  }

  // Reads both streams until ready() holds, both have ended, or timeout passes; whether ready
  // came true. ready is asked after every read.
  [[nodiscard]] bool ReadUntil(const std::function<bool()>& ready, std::chrono::seconds timeout)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready())
    {
      if (std::chrono::steady_clock::now() > deadline || (outRead < 0 && errRead < 0)) return false;
      ReadSome(20);
    }
    return true;
  }

  // Reads both streams until the program has closed them (it ended), leaving its input open;
  // whether that came within timeout.
  [[nodiscard]] bool ReadToEnd(std::chrono::seconds timeout)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (outRead >= 0 || errRead >= 0)
    {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ReadSome(20);
    }
    return true;
  }

  void Signal(int signalNumber) const { ::kill(pid, signalNumber); }

  // Reads the rest of both streams and waits for the program; its exit status, or -1 when a
  // signal ended it.
  [[nodiscard]] int Wait()
  {
    CloseInput();
    while (outRead >= 0 || errRead >= 0) ReadSome(1000);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    ended = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  [[nodiscard]] const std::string& Out() const noexcept { return out; }
  // What the program wrote to standard output, after any filler (ProcessOptions::stdoutFull).
  [[nodiscard]] std::string OutAfterFiller() const { return out.substr(std::min(filler, out.size())); }
  [[nodiscard]] const std::string& Err() const noexcept { return err; }

private:
  // One poll of both streams; a stream that ends (or whose terminal has no writer left) closes.
  void ReadSome(int timeoutMs)
  {
    std::array<pollfd, 2> watched { { { outRead, POLLIN, 0 }, { errRead, POLLIN, 0 } } };
    if (::poll(watched.data(), watched.size(), timeoutMs) <= 0) return;
    const auto take = [](int& descriptor, short events, std::string& into)
    {
      if (descriptor < 0 || events == 0) return;
      std::array<char, 4096> buffer {};
      const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) return;
      if (count <= 0)
      {
        ::close(descriptor);
        descriptor = -1;
        return;
      }
      into.append(buffer.data(), std::size_t(count));
    };
    take(outRead, watched[0].revents, out);
    take(errRead, watched[1].revents, err);
  }

  pid_t pid = -1;
  int outRead = -1;
  int errRead = -1;
  int inWrite = -1;
  bool ended = false;
  std::size_t filler = 0;
  std::string out;
  std::string err;
};

} // namespace kit::render
