// Ctrl-C, a polite kill and a closed terminal as an event of the main loop: SIGINT, SIGTERM and
// SIGHUP write their number to a pipe whose reading end the loop watches. One instance per
// process; main thread.
#pragma once

namespace kit::live
{

class StopSignals
{
public:
  // Installs the handlers; Valid is false when the pipe or a handler cannot be made.
  StopSignals();
  // Restores the default handling and closes the pipe.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  [[nodiscard]] bool Valid() const noexcept { return readEnd >= 0; }
  // Readable once a signal has come.
  [[nodiscard]] int Descriptor() const noexcept { return readEnd; }
  // Empties the pipe; the number of the last signal that came, 0 when none did.
  [[nodiscard]] int Take() noexcept;

private:
  int readEnd = -1;
  int writeEnd = -1;
};

} // namespace kit::live
