// How a test host presents itself: its identity strings, which host extensions get_extension
// answers, which function pointers are left null, what its answers are and how much of its
// journal it keeps. The defaults make a complete, well-behaved host. Read once when the Host
// is constructed.
#pragma once

#include "clap/clap_abi.h"
#include "tools/host/host_function.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace kit::host
{

// Host extensions get_extension answers; an unset one is answered with null.
struct OfferedExtensions
{
  bool log = true;
  bool threadCheck = true;
  bool params = true;
  bool latency = true;
  bool state = true;
  bool timerSupport = true;
  bool trackInfo = true;
  bool gui = true;
  bool posixFdSupport = false; // off by default
};

// What clap_host_thread_check answers.
enum class ThreadCheckAnswer
{
  ByRole,     // the calling thread's role (thread_roles.h)
  AlwaysMain, // is_main_thread true, is_audio_thread false, on every thread
  NeverMain   // both false, on every thread
};

// How many entries each list of the journal keeps unless told otherwise: more than any test's
// session makes, a bounded memory for a host that runs all evening.
inline constexpr std::size_t kJournalLimit = std::size_t { 1 } << 16;

struct HostConfig
{
  std::optional<std::string> name = "Ombrix Test Host"; // nullopt leaves clap_host.name null
  std::optional<std::string> version = "1.0.0";         // nullopt leaves clap_host.version null
  OfferedExtensions offered;
  // Functions left null in the records handed out (a partially implemented extension).
  std::set<HostFunction> nullFunctions;
  ThreadCheckAnswer threadCheck = ThreadCheckAnswer::ByRole;
  // The id the track-info record is offered under: CLAP_EXT_TRACK_INFO or its draft id.
  std::string trackInfoId = CLAP_EXT_TRACK_INFO;
  bool trackInfoSucceeds = true;
  // The fields track-info get says are valid; the channel count is written either way, as a
  // host that leaves a stale one behind writes it.
  std::uint64_t trackInfoFlags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL;
  std::int32_t trackChannelCount = 2;
  bool timerRegistrationSucceeds = true;
  bool descriptorRegistrationSucceeds = true;
  bool resizeRequestSucceeds = true;
  // false: request_callback is noted and never answered with on_main_thread, as by a host that
  // leaves the request unimplemented.
  bool servesCallbacks = true;
  // The newest entries each list of the journal keeps (host_journal.h); the counts count all.
  std::size_t journalLimit = kJournalLimit;
};

} // namespace kit::host
