// The input's tags reach the output as far as libsndfile reads and writes them: the text tags
// of WAV (INFO) and FLAC (Vorbis comments), a WAV file's broadcast extension with its coding
// history, cart chunk, cue points and instrument; a tag the output's format cannot hold is
// named in a warning instead of dropped without a word.
#include "render/audio_files.h"
#include "render/render_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

using Texts = std::map<int, std::string>;

// Broadcast extension with room for 1024 bytes of coding history; its fixed size lets it be copied
// by value and handed to sf_command with sizeof.
typedef SF_BROADCAST_INFO_VAR(1024) Broadcast;

// The eight text tags every tagged input gets, keyed by libsndfile's string kinds; as a std::map
// it compares equal to what ReadTags gathers only when every kind and every text match.
const Texts kTexts {
  { SF_STR_TITLE, "Nocturne in C sharp minor" },
  { SF_STR_ARTIST, "Maren Ostby" },
  { SF_STR_ALBUM, "Late Recital" },
  { SF_STR_COPYRIGHT, "(c) 2024 Felgard Records" },
  { SF_STR_COMMENT, "Final master, ISRC NO-FGR-24-00017" },
  { SF_STR_DATE, "2024-06-13" },
  { SF_STR_GENRE, "Classical" },
  { SF_STR_TRACKNUMBER, "7" },
};

// Fills the broadcast fields the round-trip test later checks one by one; the history is the one
// line each later writer is expected to extend.
Broadcast MakeBroadcast()
{
  Broadcast broadcast {};
  std::strcpy(broadcast.description, "Nocturne, final master");
  std::strcpy(broadcast.originator, "Felgard Mastering");
  std::strcpy(broadcast.originator_reference, "FGR-2024-017");
  // The date and time fields get no terminator, so they are later compared as exact 10- and 8-byte
  // strings.
  std::memcpy(broadcast.origination_date, "2024-06-13", 10);
  std::memcpy(broadcast.origination_time, "14:05:00", 8);
  broadcast.time_reference_low = 172800000;
  broadcast.version = 2;
  const char* history = "A=PCM,F=96000,W=24,M=stereo,T=Mastering desk\r\n";
  std::strcpy(broadcast.coding_history, history);
  // The history's length is set by hand, because the size field, not a terminator, is what marks
  // where the history ends when it is read back.
  broadcast.coding_history_size = std::uint32_t(std::strlen(history));
  return broadcast;
}

// Writes a short sweep with the given tags; false when libsndfile refuses any of them.
bool WriteTagged(const std::string& path, int format, const Texts& texts, const Broadcast* broadcast)
{
  SF_INFO info {};
  info.channels = 2;
  info.samplerate = 48000;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  bool tagged = true;
  // The call comes before "&& tagged", so each tag is still tried after an earlier one was
  // refused; the other order would skip the rest once one failed.
  for (const auto& [kind, text] : texts) tagged = sf_set_string(file, kind, text.c_str()) == 0 && tagged;
  if (broadcast)
  {
    // sf_command takes a non-const pointer, so it gets a copy rather than the caller's const
    // struct.
    Broadcast copy = *broadcast;
    tagged = sf_command(file, SFC_SET_BROADCAST_INFO, &copy, sizeof copy) == SF_TRUE && tagged;
  }
  // 4800 stereo frames, a tenth of a second at 48000 Hz, of a sine at amplitude 0.3; i counts
  // interleaved samples, so the two channels of a frame take neighbouring phases.
  std::vector<double> samples(2 * 4800);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3 * std::sin(0.01 * double(i));
  tagged = sf_writef_double(file, samples.data(), 4800) == 4800 && tagged;
  // A failure on closing also makes the result false.
  return sf_close(file) == 0 && tagged;
}

// What ReadTags found in a file; broadcast holds meaning only when hasBroadcast is true.
struct ReadBack
{
  Texts texts;
  bool hasBroadcast = false;
  Broadcast broadcast {};
};

ReadBack ReadTags(const std::string& path)
{
  ReadBack back;
  SF_INFO info {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return back;
  // Tries every string kind libsndfile defines; a null or empty text leaves no entry, so an absent
  // tag and an empty one read back alike.
  for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
    if (const char* text = sf_get_string(file, kind); text && *text) back.texts[kind] = text;
  // hasBroadcast is true only when libsndfile reports SF_TRUE for the file's broadcast extension.
  back.hasBroadcast = sf_command(file, SFC_GET_BROADCAST_INFO, &back.broadcast, sizeof back.broadcast) == SF_TRUE;
  sf_close(file);
  return back;
}

class Tags : public testing::Test
{
protected:
  void SetUp() override
  {
    // The process id and the test's name keep runs and tests apart; removing first clears what an
    // earlier run left.
    folder = fs::temp_directory_path() / ("ombrix-tags-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  // Renders input to output; stderr in said.
  int Render(const std::string& input, const std::string& output, std::string& said)
  {
    ProcessOptions options;
    options.folder = folder.string();
    // Every render asks for 16-bit output and -q, so stderr holds only warnings and errors, and
    // the coding history check expects W=16.
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "-q", "--bits", "16", input, output }, options);
    const int status = render.Wait();
    said = render.Err();
    return status;
  }

  fs::path folder;
};

TEST_F(Tags, TextTagsAndTheBroadcastExtensionGoRoundTrip)
{
  const Broadcast broadcast = MakeBroadcast();
  ASSERT_TRUE(WriteTagged(Path("master.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, kTexts, &broadcast));
  ASSERT_TRUE(WriteTagged(Path("master.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, kTexts, nullptr));
  const ReadBack wavInput = ReadTags(Path("master.wav"));
  const ReadBack flacInput = ReadTags(Path("master.flac"));
  // Each format keeps at least the title and the artist.
  ASSERT_EQ(wavInput.texts.at(SF_STR_TITLE), kTexts.at(SF_STR_TITLE));
  ASSERT_EQ(flacInput.texts.at(SF_STR_ARTIST), kTexts.at(SF_STR_ARTIST));
  // The WAV input must carry its broadcast extension, or the WAV cases would check nothing.
  ASSERT_TRUE(wavInput.hasBroadcast);

  struct Case
  {
    const char* input;
    const char* output;
    // A reference to ReadBacks that outlive the loop, so no tags are copied per case.
    const ReadBack& expected;
  };
  // Outputs are held to what libsndfile read back from each input, not to kTexts, since a format
  // may keep fewer texts; from-flac.wav expects no broadcast extension because its input had none.
  const Case cases[] = {
    { "master.wav", "out.wav", wavInput },
    { "master.wav", "out.rf64", wavInput },
    { "master.flac", "out.flac", flacInput },
    { "master.flac", "from-flac.wav", flacInput },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.input) + " to " + c.output);
    std::string said;
    ASSERT_EQ(Render(c.input, c.output, said), 0) << said;
    // No warning for these pairs: each output can hold all its input had.
    EXPECT_EQ(said, "");
    const ReadBack output = ReadTags(Path(c.output));
    EXPECT_EQ(output.texts, c.expected.texts);
    // Stops before the broadcast fields are read when one side lacks them.
    ASSERT_EQ(output.hasBroadcast, c.expected.hasBroadcast);
    if (!output.hasBroadcast) continue;
    EXPECT_STREQ(output.broadcast.description, broadcast.description);
    EXPECT_STREQ(output.broadcast.originator, broadcast.originator);
    EXPECT_STREQ(output.broadcast.originator_reference, broadcast.originator_reference);
    EXPECT_EQ(std::string(output.broadcast.origination_date, 10), "2024-06-13");
    EXPECT_EQ(std::string(output.broadcast.origination_time, 8), "14:05:00");
    EXPECT_EQ(output.broadcast.time_reference_low, 172800000u);
    // Each writer of a broadcast file adds its line to the coding history: the input's, then
    // the 16-bit output's.
    const std::string was(c.expected.broadcast.coding_history, c.expected.broadcast.coding_history_size);
    const std::string is(output.broadcast.coding_history, output.broadcast.coding_history_size);
    EXPECT_TRUE(was.starts_with(broadcast.coding_history)) << was;
    EXPECT_TRUE(is.starts_with(was)) << is;
    // The line the output's writer adds must describe 48000 Hz, 16 bits, stereo; what follows
    // "M=stereo," is not checked.
    EXPECT_TRUE(is.substr(was.size()).starts_with("A=PCM,F=48000,W=16,M=stereo,")) << is;
  }
}

// FLAC keeps the text tags but has no broadcast extension, so the run succeeds with exactly one
// warning naming output and input as given on the command line.
TEST_F(Tags, WhatTheOutputCannotHoldIsNamed)
{
  const Broadcast broadcast = MakeBroadcast();
  ASSERT_TRUE(WriteTagged(Path("master.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, kTexts, &broadcast));
  const ReadBack input = ReadTags(Path("master.wav"));
  std::string said;
  ASSERT_EQ(Render("master.wav", "out.flac", said), 0) << said;
  EXPECT_EQ(said, "ombrix-render: WARN: out.flac cannot hold the broadcast extension of master.wav; left out\n");
  const ReadBack output = ReadTags(Path("out.flac"));
  EXPECT_EQ(output.texts, input.texts);
  EXPECT_FALSE(output.hasBroadcast);
}

// An input with every tag libsndfile carries: the text tags, the broadcast extension, two cue
// points and an instrument with a loop.
bool WriteFullyTagged(const std::string& path)
{
  SF_INFO info {};
  info.channels = 2;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  bool tagged = true;
  Texts texts = kTexts;
  // A ninth text kind, so with the broadcast extension, cue points and instrument the input
  // carries twelve kinds of tag.
  texts[SF_STR_SOFTWARE] = "Desk 4.2";
  for (const auto& [kind, text] : texts) tagged = sf_set_string(file, kind, text.c_str()) == 0 && tagged;
  Broadcast broadcast = MakeBroadcast();
  tagged = sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE && tagged;
  // Room for two cue points; cue_count must say how many are filled, here at frames 1000 and 2000.
  SF_CUES_VAR(2) cues {};
  cues.cue_count = 2;
  for (std::uint32_t i = 0; i < 2; ++i)
  {
    cues.cue_points[i].indx = std::int32_t(i + 1);
    cues.cue_points[i].position = 1000 * (i + 1);
    cues.cue_points[i].fcc_chunk = 0x61746164; // "data", little-endian
    cues.cue_points[i].sample_offset = 1000 * (i + 1);
  }
  tagged = sf_command(file, SFC_SET_CUE, &cues, sizeof cues) == SF_TRUE && tagged;
  SF_INSTRUMENT instrument {};
  // Upper ends of the key and velocity ranges are set to 127; the lower ends stay 0 from the
  // value-initialised struct.
  instrument.basenote = 60;
  instrument.velocity_hi = 127;
  instrument.key_hi = 127;
  instrument.loop_count = 1;
  // One forward loop from frame 100 to frame 4000.
  instrument.loops[0] = { SF_LOOP_FORWARD, 100, 4000, 0 };
  tagged = sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE && tagged;
  std::vector<double> samples(2 * 4800);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3 * std::sin(0.01 * double(i));
  tagged = sf_writef_double(file, samples.data(), 4800) == 4800 && tagged;
  return sf_close(file) == 0 && tagged;
}

// The names of the kinds of tag path holds, as the warnings name them.
std::set<std::string> TagNames(const std::string& path)
{
  // Names exactly as the warnings spell them; license is listed though no input writes it, so a
  // license found in any file still counts.
  const std::map<int, std::string> textNames {
    { SF_STR_TITLE, "title" },   { SF_STR_COPYRIGHT, "copyright" }, { SF_STR_SOFTWARE, "software" },
    { SF_STR_ARTIST, "artist" }, { SF_STR_COMMENT, "comment" },     { SF_STR_DATE, "date" },
    { SF_STR_ALBUM, "album" },   { SF_STR_LICENSE, "license" },     { SF_STR_TRACKNUMBER, "track number" },
    { SF_STR_GENRE, "genre" },
  };
  std::set<std::string> names;
  SF_INFO info {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return names;
  for (const auto& [kind, name] : textNames)
    if (const char* text = sf_get_string(file, kind); text && *text) names.insert(name);
  Broadcast broadcast {};
  if (sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE)
    names.insert("broadcast extension");
  std::uint32_t cues = 0;
  // A cue chunk reporting zero points counts as no cue points.
  if (sf_command(file, SFC_GET_CUE_COUNT, &cues, sizeof cues) == SF_TRUE && cues > 0) names.insert("cue points");
  SF_INSTRUMENT instrument {};
  if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) names.insert("instrument");
  sf_close(file);
  return names;
}

// Every tag of the input that an output lacks is named, one line each, in every container: what
// libsndfile's writer of each is known to leave out, W64 everything.
TEST_F(Tags, EachContainerNamesEveryTagItLeavesOut)
{
  ASSERT_TRUE(WriteFullyTagged(Path("master.wav")));
  const std::set<std::string> input = TagNames(Path("master.wav"));
  // Twelve: nine text kinds plus broadcast extension, cue points and instrument; fewer means
  // libsndfile refused a tag on writing.
  ASSERT_EQ(input.size(), 12u) << testing::PrintToString(input);

  struct Case
  {
    const char* output;
    std::set<std::string> lost;
  };
  // What each container's writer leaves out; out.w64 keeps none of the twelve.
  const Case cases[] = {
    { "out.wav", {} },
    { "out.rf64", { "cue points", "instrument" } },
    { "out.w64", input },
    { "out.flac", { "broadcast extension", "cue points", "instrument" } },
    { "out.aiff", { "album", "date", "genre", "track number", "broadcast extension", "cue points", "instrument" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.output);
    std::string said;
    ASSERT_EQ(Render("master.wav", c.output, said), 0) << said;
    // Tags are read from the output itself, so what was lost is measured from the files and then
    // checked against both the warnings and the case.
    const std::set<std::string> kept = TagNames(Path(c.output));
    std::set<std::string> named;
    std::istringstream lines(said);
    const std::string prefix = std::string("ombrix-render: WARN: ") + c.output + " cannot hold the ";
    for (std::string line; std::getline(lines, line);)
    {
      // Every stderr line must be a warning of this exact form.
      ASSERT_TRUE(line.starts_with(prefix) && line.ends_with(" of master.wav; left out")) << line;
      // Keeps the middle: "ombrix-render: WARN: out.flac cannot hold the cue points of master.wav;
      // left out" gives "cue points".
      named.insert(line.substr(prefix.size(), line.size() - prefix.size() - std::strlen(" of master.wav; left out")));
    }
    std::set<std::string> lost;
    // std::set keeps both ranges sorted, as set_difference needs.
    std::set_difference(input.begin(), input.end(), kept.begin(), kept.end(), std::inserter(lost, lost.begin()));
    // Each lost tag is named once and no kept tag is named.
    EXPECT_EQ(named, lost);
    EXPECT_EQ(lost, c.lost);
  }
}

} // namespace
} // namespace kit::render
