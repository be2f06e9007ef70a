/*
 * Turns SIGINT, SIGTERM and SIGHUP into bytes on a non-blocking pipe, so that a poll loop can wait
 * on Descriptor. The constructor makes the pipe and publishes its write end in a file-scope
 * variable the handler reads, then installs the handlers. If any install fails, it restores
 * default handling and closes both ends. Take drains whatever bytes have piled up.
 */
#include "tools/ombrix-host/stop_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kit::live
{

namespace
{

// The handler's only way to the pipe; set before the handlers are installed.
int signalPipe = -1;

constexpr int kStopSignals[] = { SIGINT, SIGTERM, SIGHUP };

void OnStopSignal(int signalNumber) noexcept
{
  // write may change errno, and the code the signal interrupted must see its own value again.
  const int savedErrno = errno;
  // Every signal number here fits in one byte, so each arrival is a single one-byte write.
  const auto byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a wake-up.
  (void)!::write(signalPipe, &byte, 1);
  errno = savedErrno;
}

[[nodiscard]] bool Handle(int signalNumber, void (*handler)(int)) noexcept
{
  struct sigaction action
  {
  };
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes blocking calls that a signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signalNumber, &action, nullptr) == 0;
}

} // namespace

StopSignals::StopSignals()
{
  std::array<int, 2> ends {};
  // O_NONBLOCK keeps the handler from blocking on a full pipe, and Take from blocking on an empty
  // one.
  if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) return;
  readEnd = ends[0];
  writeEnd = ends[1];
  signalPipe = writeEnd;
  bool handled = true;
  // && stops at the first failure, and the reset below then puts every signal back to its default.
  for (const int signalNumber : kStopSignals) handled = handled && Handle(signalNumber, OnStopSignal);
  if (!handled)
  {
    for (const int signalNumber : kStopSignals) (void)Handle(signalNumber, SIG_DFL);
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = writeEnd = -1;
    signalPipe = -1;
  }
}

StopSignals::~StopSignals()
{
  if (!Valid()) return;
  for (const int signalNumber : kStopSignals) (void)Handle(signalNumber, SIG_DFL);
  signalPipe = -1;
  ::close(readEnd);
  ::close(writeEnd);
}

int StopSignals::Take() noexcept
{
  int last = 0;
  std::array<unsigned char, 64> bytes {};
  // Reads up to 64 bytes at a time until read returns 0 or -1 (EAGAIN once drained). Only the
  // final byte is kept, so SIGINT followed by SIGTERM yields SIGTERM.
  for (ssize_t count = 0; (count = ::read(readEnd, bytes.data(), bytes.size())) > 0;)
    last = bytes[std::size_t(count - 1)];
  return last;
}

} // namespace kit::live
