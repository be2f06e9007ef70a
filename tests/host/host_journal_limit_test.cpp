// The journal of a host that runs for hours stays bounded: each list keeps only its newest
// entries up to the configured limit, in order, while the counts count every call and the
// calls outside the instance's life are kept apart from the many inside it; once a list is
// full, a further call allocates nothing.
#include "tests/support/allocation_counter.h"
#include "tools/host/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::host
{
namespace
{

const clap_host_log* LogOf(const Host& host)
{
  return static_cast<const clap_host_log*>(host.Record()->get_extension(host.Record(), CLAP_EXT_LOG));
}

TEST(HostJournalLimit, KeepsTheNewestEntriesInOrderAndCountsEveryCall)
{
  constexpr std::size_t kLimit = 5;
  HostConfig config;
  config.journalLimit = kLimit;
  Host host(config);
  const clap_host* record = host.Record();
  const clap_host_log* log = LogOf(host); // one get_extension, before any instance
  host.SetPhase(InstancePhase::Active);
  for (int i = 0; i < 12; ++i) log->log(record, CLAP_LOG_INFO, ("line " + std::to_string(i)).c_str());
  record->request_process(record);

  const HostJournal& journal = host.Journal();
  EXPECT_EQ(journal.Count(HostFunction::Log), 12u);
  EXPECT_EQ(journal.Count(HostFunction::RequestProcess), 1u);
  const std::vector<HostCall> calls = journal.Calls();
  ASSERT_EQ(calls.size(), kLimit);
  for (std::size_t i = 0; i + 1 < kLimit; ++i) EXPECT_EQ(calls[i].function, HostFunction::Log) << i;
  EXPECT_EQ(calls.back().function, HostFunction::RequestProcess);
  std::vector<std::string> texts;
  for (const LogEntry& entry : journal.Logs()) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::string> { "line 7", "line 8", "line 9", "line 10", "line 11" }));
  // The query before the instance's life outlasts the thirteen calls inside it.
  const std::vector<HostCall> outside = journal.CallsOutsideInstanceLife();
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].function, HostFunction::GetExtension);
  EXPECT_EQ(outside[0].phase, InstancePhase::NoInstance);
}

TEST(HostJournalLimit, ALimitOfNoneKeepsOnlyTheCounts)
{
  HostConfig config;
  config.journalLimit = 0;
  Host host(config);
  const clap_host* record = host.Record();
  LogOf(host)->log(record, CLAP_LOG_ERROR, "kept nowhere");
  record->request_callback(record);
  EXPECT_TRUE(host.Journal().Calls().empty());
  EXPECT_TRUE(host.Journal().Logs().empty());
  EXPECT_TRUE(host.Journal().ExtensionQueries().empty());
  EXPECT_EQ(host.Journal().Count(HostFunction::Log), 1u);
  EXPECT_EQ(host.Journal().Count(HostFunction::RequestCallback), 1u);
}

// What a plug-in's audio thread may ask of a long-running host, over and over.
TEST(HostJournalLimit, AFullJournalTakesFurtherCallsWithoutAllocating)
{
  constexpr std::size_t kLimit = 64;
  HostConfig config;
  config.journalLimit = kLimit;
  Host host(config);
  const clap_host* record = host.Record();
  const auto* check = static_cast<const clap_host_thread_check*>(record->get_extension(record, CLAP_EXT_THREAD_CHECK));
  host.SetPhase(InstancePhase::Processing);
  const AudioThreadScope audio;
  for (std::size_t i = 0; i < kLimit; ++i) record->request_callback(record);
  std::size_t allocations = 0;
  {
    const test::AllocationScope counting;
    for (int i = 0; i < 10000; ++i)
    {
      record->request_callback(record);
      (void)check->is_audio_thread(record);
      record->request_process(record);
    }
    allocations = counting.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(host.Journal().Calls().size(), kLimit);
  EXPECT_EQ(host.Journal().Count(HostFunction::RequestCallback), kLimit + 10000);
  EXPECT_EQ(host.Journal().Calls().back().function, HostFunction::RequestProcess);
  EXPECT_EQ(host.Journal().Calls().back().role, ThreadRole::Audio);
}

} // namespace
} // namespace kit::host
