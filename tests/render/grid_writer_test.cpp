/*
 * Tests the writer that turns double samples already on an n-bit grid into integer codes in a WAV,
 * RF64, W64, AIFF or FLAC file, and the sources that read files and the demo back as doubles. Each
 * writing test builds integer codes, scales each by 2^-(bits-1), and passes one pointer per
 * channel through GridWriter::Create, one or more Write calls and Commit, then checks Clamped and
 * reads the file back with libsndfile. Create must come first and Commit last; a failed call must
 * leave no new file, no temporary and an existing target unchanged. The reading tests compare
 * OpenAudioFile's Read and ReadChannels bit for bit with libsndfile's own double reading.
 */
#include "tools/render/audio_source.h"
#include "tools/render/grid_writer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

// Gives each test its own folder under the system temporary folder, named by process id and test
// name, so that parallel runs never share one; the remove_all before creating clears anything an
// interrupted earlier run left.
class GridWriterTest : public testing::Test
{
protected:
  void SetUp() override
  {
    folder = fs::temp_directory_path() / ("ombrix-grid-writer-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }
  // directory_iterator lists hidden names too, so a leftover temporary beside the output raises
  // this count; the failure tests rely on that.
  [[nodiscard]] std::size_t FilesInFolder() const
  {
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  fs::path folder;
};

// Stereo grid values for the given codes.
std::vector<double> GridSamples(int bits, const std::vector<std::int64_t>& codes)
{
  std::vector<double> samples;
  // Code c becomes c·2^-(bits-1): at 16 bits, 12345 becomes 12345/32768 and -32768 becomes exactly
  // -1.0, so every grid value is exact in a double.
  for (const std::int64_t code : codes) samples.push_back(std::ldexp(double(code), -(bits - 1)));
  return samples;
}

// Creates, writes the interleaved stereo samples in two parts, one array per channel, and
// commits; false with the reason of the first failure.
bool WriteGridFile(const std::string& path, const std::vector<double>& samples, int bits, std::int64_t& clamped,
                   std::string& error)
{
  // Only whole frames count: the loop below stops at i + 1 < size, so an odd last sample is
  // dropped.
  const std::int64_t frames = std::int64_t(samples.size() / 2);
  std::unique_ptr<GridWriter> writer = GridWriter::Create(path, bits, 2, 44100.0, frames, {}, error);
  if (!writer) return false;
  std::vector<double> left;
  std::vector<double> right;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
  {
    left.push_back(samples[i]);
    right.push_back(samples[i + 1]);
  }
  // Two Writes prove that the writer continues where the last one stopped: with 10 samples, 5
  // frames go as 2 from the start of each array, then 3 from offset 2. The && chain stops at the
  // first failure, so error keeps that call's reason.
  const std::int64_t firstPart = frames / 2;
  const double* const whole[] = { left.data(), right.data() };
  const double* const rest[] = { left.data() + firstPart, right.data() + firstPart };
  const bool done =
      writer->Write(whole, firstPart, error) && writer->Write(rest, frames - firstPart, error) && writer->Commit(error);
  // Read even after a failure, so a caller sees how many samples were clamped up to that point.
  clamped = writer->Clamped();
  return done;
}

// Fills info from the file's header and returns every frame as ints; an EXPECT rather than an
// ASSERT, so the empty result lets the caller's size check fail.
std::vector<int> ReadInts(const std::string& path, SF_INFO& info)
{
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return {};
  std::vector<int> values(std::size_t(info.frames * info.channels));
  EXPECT_EQ(sf_readf_int(file, values.data(), info.frames), info.frames);
  sf_close(file);
  return values;
}

// 8-bit codes go into a 16-bit container and 20-bit codes into 24 bits, so the subtype shows the
// container, not the depth. top is the largest code: at 8 bits 127, and 12345 % 127 is 26. The
// list holds both extremes, top and -top-1, so nothing is clamped.
TEST_F(GridWriterTest, WritesExactIntegerCodesForEveryDepthAndFormat)
{
  struct Case
  {
    int bits;
    const char* name;
    int expectedSubtype;
  };
  const Case cases[] = {
    { 8, "eight.wav", SF_FORMAT_PCM_16 },        { 16, "sixteen.wav", SF_FORMAT_PCM_16 },
    { 16, "sixteen.flac", SF_FORMAT_PCM_16 },    { 20, "twenty.aiff", SF_FORMAT_PCM_24 },
    { 24, "twentyfour.flac", SF_FORMAT_PCM_24 }, { 24, "twentyfour.wav", SF_FORMAT_PCM_24 },
    { 32, "thirtytwo.wav", SF_FORMAT_PCM_32 },   { 32, "thirtytwo.aif", SF_FORMAT_PCM_32 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::int64_t top = (std::int64_t(1) << (c.bits - 1)) - 1;
    const std::vector<std::int64_t> codes { 0, 1, -1, 2, -2, 12345 % top, -(12345 % top), top, -top - 1, top - 1 };
    std::int64_t clamped = -1;
    std::string error;
    ASSERT_TRUE(WriteGridFile(Path(c.name), GridSamples(c.bits, codes), c.bits, clamped, error)) << error;
    EXPECT_EQ(clamped, 0);
    SF_INFO info {};
    const std::vector<int> read = ReadInts(Path(c.name), info);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.expectedSubtype);
    EXPECT_EQ(info.samplerate, 44100);
    ASSERT_EQ(read.size(), codes.size());
    // libsndfile hands integers back left-aligned in 32 bits.
    for (std::size_t i = 0; i < codes.size(); ++i)
      EXPECT_EQ(std::int64_t(read[i]) >> (32 - c.bits), codes[i]) << "sample " << i;
  }
}

// Writes longer than the writer's chunks, mono and stereo: every frame's code lands in its own
// frame and channel, and a sample off the grid far into the run is named by its frame.
TEST_F(GridWriterTest, LongWritesKeepEveryCodeInItsFrameAndChannel)
{
  // 40000 frames exceed the writer's chunks, so codes are checked across chunk boundaries. code
  // spreads over [-top, top-1]: at 6 bits top is 32 and frame 1 of channel 0 gives 7919 mod 64 =
  // 47, minus 32, so 15.
  constexpr std::int64_t kFrames = 40000;
  for (const int channels : { 1, 2 })
    for (const int bits : { 6, 12, 16, 24, 31 })
    {
      SCOPED_TRACE(testing::Message() << channels << " channels, " << bits << " bits");
      const std::int64_t top = std::int64_t(1) << (bits - 1);
      // A different code for each frame and channel, through the whole range.
      const auto code = [&](std::int64_t frame, int channel)
      { return (frame * 7919 + channel * 104729) % (2 * top) - top; };
      std::vector<std::vector<double>> audio(std::size_t(channels), std::vector<double>(std::size_t { kFrames }));
      for (int c = 0; c < channels; ++c)
        for (std::int64_t f = 0; f < kFrames; ++f)
          audio[std::size_t(c)][std::size_t(f)] = std::ldexp(double(code(f, c)), -(bits - 1));
      // For mono the second pointer repeats the only channel, so the array always holds two
      // entries.
      const double* const planes[] = { audio[0].data(), audio[std::size_t(channels - 1)].data() };

      std::string error;
      const std::string path = Path("long.wav");
      std::unique_ptr<GridWriter> writer = GridWriter::Create(path, bits, channels, 48000.0, kFrames, {}, error);
      ASSERT_NE(writer, nullptr) << error;
      ASSERT_TRUE(writer->Write(planes, kFrames, error)) << error;
      ASSERT_TRUE(writer->Commit(error)) << error;
      EXPECT_EQ(writer->Clamped(), 0);
      SF_INFO info {};
      const std::vector<int> read = ReadInts(path, info);
      ASSERT_EQ(read.size(), std::size_t(kFrames * channels));
      for (std::int64_t f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
          ASSERT_EQ(std::int64_t(read[std::size_t(f * channels + c)]) >> (32 - bits), code(f, c))
              << "frame " << f << " channel " << c;

      // planes still points into audio, so this half step at frame 30001 is what the new writer
      // gets; Write must fail and name that frame.
      audio[std::size_t(channels - 1)][30001] = std::ldexp(0.5, -(bits - 1)); // half a step
      writer = GridWriter::Create(Path("off.wav"), bits, channels, 48000.0, kFrames, {}, error);
      ASSERT_NE(writer, nullptr) << error;
      EXPECT_FALSE(writer->Write(planes, kFrames, error));
      EXPECT_NE(error.find("-bit grid (frame 30001)"), std::string::npos) << error;
    }
}

// Megabytes written in many pieces, the writer starting the disk writes as it goes: the file
// that takes the output's place holds every frame, exact, and says so in its header.
TEST_F(GridWriterTest, AnOutputOfManyMegabytesArrivesWholeAndExact)
{
  // 1,000,000 frames × 2 channels × 3 bytes is 6,000,000 bytes. At 27027 frames a piece that is 37
  // pieces, 999,999 frames, and then a last piece of a single frame, which min() sizes.
  constexpr std::int64_t kFrames = 1000000; // 6 MB of 24-bit stereo
  constexpr std::int64_t kPiece = 27027;
  const auto code = [](std::int64_t frame, int channel)
  { return (frame * 7919 + channel * 104729) % 16777216 - 8388608; };
  std::string error;
  const std::string path = Path("long.wav");
  std::unique_ptr<GridWriter> writer = GridWriter::Create(path, 24, 2, 48000.0, kFrames, {}, error);
  ASSERT_NE(writer, nullptr) << error;
  std::vector<std::vector<double>> audio(2, std::vector<double>(std::size_t { kPiece }));
  for (std::int64_t first = 0; first < kFrames; first += kPiece)
  {
    const std::int64_t count = std::min(kPiece, kFrames - first);
    for (int c = 0; c < 2; ++c)
      for (std::int64_t f = 0; f < count; ++f)
        audio[std::size_t(c)][std::size_t(f)] = std::ldexp(double(code(first + f, c)), -23);
    const double* const planes[] = { audio[0].data(), audio[1].data() };
    ASSERT_TRUE(writer->Write(planes, count, error)) << error;
  }
  ASSERT_TRUE(writer->Commit(error)) << error;
  SF_INFO info {};
  const std::vector<int> read = ReadInts(path, info);
  // The header must state the whole length, not just hold the frames.
  EXPECT_EQ(info.frames, kFrames);
  ASSERT_EQ(read.size(), std::size_t(2 * kFrames));
  for (std::int64_t f = 0; f < kFrames; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(std::int64_t(read[std::size_t(2 * f + c)]) >> 8, code(f, c)) << "frame " << f << " channel " << c;
}

// At 16 bits the largest code is 32767: 32768 and 40000 clamp to it and -32770 to -32768, three
// clamped samples; 32767, -32768 and 0 pass unchanged.
TEST_F(GridWriterTest, ClampsBeyondFullScaleAndCountsIt)
{
  std::int64_t clamped = 0;
  std::string error;
  const std::vector<double> audio = GridSamples(16, { 32767, 32768, -32768, -32770, 40000, 0 });
  ASSERT_TRUE(WriteGridFile(Path("clamped.wav"), audio, 16, clamped, error)) << error;
  EXPECT_EQ(clamped, 3);
  SF_INFO info {};
  const std::vector<int> read = ReadInts(Path("clamped.wav"), info);
  const std::int64_t expected[] = { 32767, 32767, -32768, -32768, 32767, 0 };
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i] >> 16, expected[i]);
}

// keep.wav is written first and stands for an earlier result; every case below must fail while the
// folder keeps that one file.
TEST_F(GridWriterTest, FailuresLeaveNoFileAndKeepAnExistingOne)
{
  {
    std::ofstream existing(Path("keep.wav"));
    existing << "earlier result";
  }
  struct Case
  {
    const char* name;
    std::vector<double> audio;
    int bits;
    const char* messagePart;
  };
  std::vector<double> offGrid = GridSamples(16, { 1, 2, 3, 4 });
  // Interleaved index 3 is frame 1 of the right channel, which the last case's message names.
  offGrid[3] += 1e-9;
  const Case cases[] = {
    { "keep.wav", offGrid, 16, "off the 16-bit grid" },
    { "keep.flac", GridSamples(32, { 1, 2 }), 32, "FLAC holds at most 24 bits" },
    { "keep.mp3", GridSamples(16, { 1, 2 }), 16, "cannot tell the format" },
    { "missing/folder/out.wav", GridSamples(16, { 1, 2 }), 16, "cannot write" },
    { "new.wav", offGrid, 16, "off the 16-bit grid (frame 1)" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::int64_t clamped = 0;
    std::string error;
    EXPECT_FALSE(WriteGridFile(Path(c.name), c.audio, c.bits, clamped, error));
    EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
    EXPECT_EQ(FilesInFolder(), 1u); // only keep.wav, no temporary left behind
  }
  // The failed write to keep.wav must not have touched its bytes.
  std::ifstream kept(Path("keep.wav"));
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "earlier result");
}

// A RIFF or AIFF file states its sizes in 32 bits: 4 GiB at most, of which the header and the
// tags take up to 1 MiB. Past that a .wav output becomes RF64.
TEST(OutputSize, AWavThatMayPassFourGigabytesBecomesRf64)
{
  struct Case
  {
    const char* name;
    std::int64_t frames;
    int channels;
    int bits;
    bool mayPass;
  };
  // 2^32 minus 1 MiB is 4,293,918,720 bytes. At 16-bit stereo, 4 bytes a frame, kLimit/4 frames
  // still fit. A 20-bit depth takes a 3-byte container, so kLimit/3 frames is the mono limit. 50
  // minutes at 192 kHz is 576,000,000 frames × 8 bytes = 4,608,000,000, past 2^32. A length of -1,
  // not known, counts as possibly too large.
  constexpr std::int64_t kLimit = (std::int64_t(1) << 32) - (std::int64_t(1) << 20);
  const Case cases[] = {
    // 50 minutes of stereo at 192 kHz in 32 bits: 4 608 000 000 bytes, the file that wrapped.
    { "50 min, 192 kHz, 32-bit stereo", 50LL * 60 * 192000, 2, 32, true },
    { "3 h, 44.1 kHz, 16-bit stereo", 3LL * 3600 * 44100, 2, 16, false },
    { "last frame that fits, 16-bit stereo", kLimit / 4, 2, 16, false },
    { "one frame more", kLimit / 4 + 1, 2, 16, true },
    { "last frame that fits, 24-bit mono", kLimit / 3, 1, 20, false },
    { "one frame more, 24-bit mono", kLimit / 3 + 1, 1, 24, true },
    { "a length not known", -1, 2, 16, true },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MayPassFourGigabytes(c.frames, c.channels, ContainerBits(c.bits)), c.mayPass);
    // A .wav becomes RF64 exactly when the size may pass the limit; "out.W64" shows that the
    // name's extension is matched whatever its case.
    EXPECT_EQ(OutputMajorFormat("out.wav", c.frames, c.channels, c.bits), c.mayPass ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
    // The other formats are what their names say, whatever the length.
    EXPECT_EQ(OutputMajorFormat("out.rf64", c.frames, c.channels, c.bits), SF_FORMAT_RF64);
    EXPECT_EQ(OutputMajorFormat("out.W64", c.frames, c.channels, c.bits), SF_FORMAT_W64);
    EXPECT_EQ(OutputMajorFormat("out.aiff", c.frames, c.channels, c.bits), SF_FORMAT_AIFF);
  }
}

// A W64 file starts with lowercase "riff". right[0] = -1.0 lands at interleaved index 1 as -32768,
// and right[3] = 1/32768 lands at index 7 as code 1.
TEST_F(GridWriterTest, EachOutputFormatIsWrittenAsItsNameAndLengthSay)
{
  struct Case
  {
    const char* name;
    std::int64_t expectedFrames; // as the writer is told
    const char* magic;           // the file's first four bytes
  };
  const Case cases[] = {
    { "small.wav", 4, "RIFF" },
    { "small.rf64", 4, "RF64" },
    { "small.w64", 4, "riff" },
    // Begun as RF64 for a length not known, it ends as the plain RIFF file its size allows.
    { "unknown.wav", -1, "RIFF" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string error;
    std::unique_ptr<GridWriter> writer = GridWriter::Create(Path(c.name), 16, 2, 48000.0, c.expectedFrames, {}, error);
    ASSERT_NE(writer, nullptr) << error;
    const std::vector<double> left { 0.5, -0.5, 0.25, 0.0 };
    const std::vector<double> right { -1.0, 0.125, 0.0, 1.0 / 32768 };
    const double* const channels[] = { left.data(), right.data() };
    ASSERT_TRUE(writer->Write(channels, 4, error)) << error;
    ASSERT_TRUE(writer->Commit(error)) << error;
    std::ifstream file(Path(c.name), std::ios::binary);
    std::string magic(4, '\0');
    file.read(magic.data(), 4);
    EXPECT_EQ(magic, c.magic);
    SF_INFO info {};
    const std::vector<int> read = ReadInts(Path(c.name), info);
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read[1] >> 16, -32768);
    EXPECT_EQ(read[7] >> 16, 1);
  }
  // One file per case and no temporary left beside them.
  EXPECT_EQ(FilesInFolder(), 4u);
}

// This length is the 4,608,000,000-byte case above; AIFF has no larger form, so Create refuses
// before anything is written and the folder stays empty.
TEST_F(GridWriterTest, AnAiffOutputThatMayPassFourGigabytesIsRefused)
{
  std::string error;
  EXPECT_EQ(GridWriter::Create(Path("long.aiff"), 32, 2, 192000.0, 50LL * 60 * 192000, {}, error), nullptr);
  EXPECT_EQ(error, "AIFF holds at most 4 GiB and " + Path("long.aiff") +
                       " may be longer: write it as .wav, .rf64, .w64 or .flac");
  EXPECT_EQ(FilesInFolder(), 0u);
}

// Samples i/64 are exact in float and double, so the reads below compare with EXPECT_EQ; three
// channels must be refused with a reason that names the count.
TEST_F(GridWriterTest, FilesAreReadBlockByBlockAsMonoOrStereoOnly)
{
  for (const int channels : { 1, 2, 3 })
  {
    SCOPED_TRACE(channels);
    const std::string path = Path("in" + std::to_string(channels) + ".wav");
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = 96000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(std::size_t(10 * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(i) / 64.0f;
    ASSERT_EQ(sf_writef_float(file, samples.data(), 10), 10);
    sf_close(file);

    std::string error;
    std::unique_ptr<AudioSource> source = OpenAudioFile(path, error);
    if (channels > 2)
    {
      EXPECT_EQ(source, nullptr);
      EXPECT_NE(error.find("3 channels"), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Channels(), channels);
    EXPECT_EQ(source->SampleRate(), 96000.0);
    EXPECT_EQ(source->Frames(), 10);
    // Room for every frame asked for, as Read may fill the whole buffer.
    std::vector<double> read(std::size_t(104 * channels));
    // 10 frames: 4 are read, the request for 100 returns the 6 that remain, and one more at the
    // end returns 0.
    EXPECT_EQ(source->Read(read.data(), 4), 4);
    EXPECT_EQ(source->Read(read.data() + 4 * channels, 100), 6);
    std::vector<double> atEnd(std::size_t(100 * channels));
    EXPECT_EQ(source->Read(atEnd.data(), 100), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(read[i], double(samples[i]));
  }
  std::string error;
  EXPECT_EQ(OpenAudioFile(Path("absent.wav"), error), nullptr);
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Float files, little- and big-endian, mono and stereo, with values beyond full scale, the
// smallest denormal, negative zero, infinities and NaN, and a 24-bit file: every sample
// arrives as libsndfile's own reading of the file as doubles gives it, interleaved or one array
// per channel, however the reads are cut.
TEST_F(GridWriterTest, FilesReadAsTheirDoubleReadingGivesThem)
{
  const float specials[] = { 0.5f,
                             -0.0f,
                             1.75f,
                             -3.0e9f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             0.1f,
                             -1.0f };
  struct Case
  {
    const char* name;
    int format;
  };
  const Case cases[] = { { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT },
                         { "float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
                         { "pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24 } };
  for (const Case& c : cases)
    for (const int channels : { 1, 2 })
    {
      SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channels");
      const std::string path = Path(c.name);
      const bool floats = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
      constexpr std::int64_t kFrames = 5000;
      std::vector<float> samples(std::size_t(kFrames * channels));
      // Every seventh sample, from index 3, takes a special value in the float files; the 24-bit
      // file holds only the sine, as PCM cannot store infinity or NaN.
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            floats && i % 7 == 3 ? specials[(i / 7) % std::size(specials)] : float(0.9 * std::sin(0.01 * double(i)));
      SF_INFO info {};
      info.channels = channels;
      info.samplerate = 48000;
      info.format = c.format;
      SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      ASSERT_EQ(sf_writef_float(file, samples.data(), kFrames), kFrames);
      sf_close(file);

      // The expected values are libsndfile's own double reading of the same file, whatever it
      // makes of the specials.
      SF_INFO readInfo {};
      file = sf_open(path.c_str(), SFM_READ, &readInfo);
      ASSERT_NE(file, nullptr);
      std::vector<double> expected(samples.size());
      ASSERT_EQ(sf_readf_double(file, expected.data(), kFrames), kFrames);
      sf_close(file);

      // The cuts add to 8000 frames against 5000 in the file: after 4000 frames the last request
      // for 4000 gets only 1000, so the buffers keep 4000 frames of spare room.
      const std::int64_t cuts[] = { 1, 999, 3000, 4000 };
      std::string error;
      std::unique_ptr<AudioSource> source = OpenAudioFile(path, error);
      ASSERT_NE(source, nullptr) << error;
      std::vector<double> read(samples.size() + 4000 * std::size_t(channels));
      std::int64_t frames = 0;
      for (const std::int64_t count : cuts) frames += source->Read(read.data() + frames * channels, count);
      EXPECT_EQ(frames, kFrames);
      // Bits are compared, not values, so that NaN equals NaN and -0.0 differs from 0.0.
      for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read[i]), std::bit_cast<std::uint64_t>(expected[i])) << "sample " << i;

      // Reopened, so that the read by channel starts again from the first frame.
      source = OpenAudioFile(path, error);
      ASSERT_NE(source, nullptr) << error;
      std::vector<std::vector<double>> planes(std::size_t(channels),
                                              std::vector<double>(std::size_t { kFrames + 4000 }));
      std::vector<double> scratch(std::size_t(4000 * channels));
      frames = 0;
      for (const std::int64_t count : cuts)
      {
        // For mono both pointers are the same plane; scratch has room for 4000 frames of every
        // channel, the largest cut.
        double* into[] = { planes[0].data() + frames, planes[std::size_t(channels - 1)].data() + frames };
        frames += source->ReadChannels(into, scratch.data(), count);
      }
      EXPECT_EQ(frames, kFrames);
      for (std::size_t f = 0; f < std::size_t(kFrames); ++f)
        for (std::size_t ch = 0; ch < std::size_t(channels); ++ch)
          ASSERT_EQ(std::bit_cast<std::uint64_t>(planes[ch][f]),
                    std::bit_cast<std::uint64_t>(expected[f * std::size_t(channels) + ch]))
              << "frame " << f << " channel " << ch;
    }
}

// 10 s at 48 kHz is 480,000 frames; reading by 4096 until Read returns 0 must reach exactly that.
TEST(DemoProgramme, IsTenSecondsOfStereoWithAQuietPassageAndSilenceAtTheEnd)
{
  std::unique_ptr<AudioSource> demo = DemoProgramme();
  ASSERT_EQ(demo->Channels(), 2);
  ASSERT_EQ(demo->SampleRate(), 48000.0);
  ASSERT_EQ(demo->Frames(), 480000);
  std::vector<double> samples(std::size_t(demo->Frames() * 2));
  std::int64_t read = 0;
  for (std::int64_t got = 0; (got = demo->Read(samples.data() + 2 * read, 4096)) > 0;) read += got;
  EXPECT_EQ(read, 480000);
  // The samples are interleaved stereo, so one second is 96,000 entries; peak(a, b) covers seconds
  // a up to b.
  const auto peak = [&](int firstSecond, int lastSecond)
  {
    double level = 0.0;
    for (std::size_t i = std::size_t(firstSecond) * 96000; i < std::size_t(lastSecond) * 96000; ++i)
      level = std::max(level, std::abs(samples[i]));
    return level;
  };
  EXPECT_GT(peak(0, 1), 0.1);
  EXPECT_LT(peak(0, 5), 1.0);
  EXPECT_GT(peak(5, 8), 0.0005); // around -60 dBFS
  EXPECT_LT(peak(5, 8), 0.002);
  // The last two seconds must be exact digital silence.
  EXPECT_EQ(peak(8, 10), 0.0);
}

} // namespace
} // namespace kit::render
