// What ombrix-render warns about on stderr, one line each, while the output it writes is
// correct and the exit status 0: an input shorter than its header promised (WAV, AIFF, FLAC,
// Ogg, a WAV stream), a stream whose header gave a placeholder length, input clipped at full
// scale and output codes clamped at the grid's ends, counted exactly, input samples that are not
// finite, input already on the target grid, and a picture asked for past the end.
#include "render/audio_files.h"
#include "render/render_process.h"
#include "support/sanitizer_build.h"
#include "support/test_folder.h"
#include "tests/engine/reference_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

class Warnings : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-warnings"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  // Runs the renderer in the folder; its exit status, stderr in said.
  int Render(const std::vector<std::string>& arguments, std::string& said)
  {
    std::vector<std::string> all { "--plugin", OMBRIX_CLAP_PATH, "-q" };
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.folder = folder.string();
    RenderProcess render(all, options);
    const int status = render.Wait();
    said = render.Err();
    return status;
  }

  // The file cut to keep of its bytes; the offset of its sound data, found by chunk id.
  std::size_t Cut(const std::string& name, std::size_t keep, const std::string& dataId, std::size_t headerAfterId)
  {
    const std::string bytes = FileBytes(Path(name));
    PutBytes(Path("cut-" + name), bytes.substr(0, keep));
    return bytes.find(dataId) + headerAfterId;
  }

  fs::path folder;
};

// A float file of frames frames whose samples are value, but for the given ones.
bool WriteFloats(const std::string& path, int channels, int frames, float value,
                 const std::vector<std::pair<std::size_t, float>>& exceptions)
{
  SF_INFO info {};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> samples(std::size_t(frames * channels), value);
  for (const auto& [at, sample] : exceptions) samples[at] = sample;
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

TEST_F(Warnings, AnInputCutShortIsSaidWithTheFramesPromisedAndRead)
{
  constexpr int kFrames = 192000;
  ASSERT_TRUE(WriteSweep(Path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, kFrames));
  // What is left of the sound data after the cut, in whole frames: the frames a reader gets.
  const std::size_t wavKeep = std::size_t(fs::file_size(Path("a.wav")) * 3 / 5);
  const std::size_t wavData = Cut("a.wav", wavKeep, "data", 8);
  const std::size_t aiffKeep = std::size_t(fs::file_size(Path("a.aiff")) / 2);
  const std::size_t aiffData = Cut("a.aiff", aiffKeep, "SSND", 16);
  Cut("a.flac", std::size_t(fs::file_size(Path("a.flac")) / 2), "fLaC", 0);
  Cut("a.ogg", std::size_t(fs::file_size(Path("a.ogg")) * 3 / 4), "OggS", 0);

  struct Case
  {
    const char* input;
    std::string line; // a line ending in * need only begin with what comes before it
  };
  const Case cases[] = {
    { "cut-a.wav", "ombrix-render: WARN: premature end of cut-a.wav: 192000 frames promised, " +
                       std::to_string((wavKeep - wavData) / 6) + " read" },
    { "cut-a.aiff", "ombrix-render: WARN: premature end of cut-a.aiff: 192000 frames promised, " +
                        std::to_string((aiffKeep - aiffData) / 4) + " read" },
    // The FLAC decoder loses its way where the file ends, and says so.
    { "cut-a.flac", "ombrix-render: WARN: premature end of cut-a.flac: 192000 frames promised, *" },
    { "cut-a.ogg", "ombrix-render: WARN: premature end of cut-a.ogg: no end-of-stream mark, *" },
    // Whole files say nothing.
    { "a.wav", "" },
    { "a.flac", "" },
    { "a.ogg", "" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.input);
    std::string said;
    EXPECT_EQ(Render({ "--bits", "12", c.input, "out.wav" }, said), 0) << said;
    if (c.line.empty())
    {
      EXPECT_EQ(said, "");
      continue;
    }
    ASSERT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string line = said.substr(0, said.size() - 1);
    if (c.line.back() == '*')
      EXPECT_TRUE(line.starts_with(c.line.substr(0, c.line.size() - 1))) << line;
    else
      EXPECT_EQ(line, c.line);
    SF_INFO info {};
    SNDFILE* out = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(out, nullptr);
    sf_close(out);
    EXPECT_GT(info.frames, 0);
    EXPECT_LT(info.frames, kFrames);
  }
}

TEST_F(Warnings, ClippingNonFiniteSamplesAndAnInputOnTheGridAreSaid)
{
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Plain rounding (dither off, no shaping): full scale and beyond give code 2^15, which clips.
  ASSERT_TRUE(WriteFloats(Path("loud.wav"), 2, 4800, 0.3f,
                          { { 10, 1.0f }, { 11, 1.5f }, { 500, 1.0f }, { 501, -1.0f }, { 9000, 3.0f } }));
  // Minus infinity becomes the lowest code, which the grid holds: nothing clips.
  ASSERT_TRUE(
      WriteFloats(Path("infinite.wav"), 2, 4800, 0.3f, { { 3, -kInfinity }, { 4, -kInfinity }, { 7, -kInfinity } }));
  ASSERT_TRUE(WriteSweep(Path("sixteen.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 4800));
  struct Case
  {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  const std::string plain = "--dither=off";
  const Case cases[] = {
    // The input's two samples beyond full scale are clipped; full scale itself is not, but it
    // and they give a code beyond the grid's highest.
    { { plain, "--power=0", "loud.wav", "out.wav" },
      { "ombrix-render: WARN: loud.wav holds 2 samples beyond full scale, clipped to it before dithering",
        "ombrix-render: WARN: 4 samples of out.wav clamped at the ends of the 16-bit grid" } },
    { { plain, "--power=0", "infinite.wav", "out.wav" },
      { "ombrix-render: WARN: infinite.wav holds 3 samples that are not finite (NaN or infinity)" } },
    { { "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 16 bits: dithering only adds noise to it" } },
    { { "--bits=24", "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 24 bits: dithering only adds noise to it" } },
    { { "--bits=12", "sixteen.wav", "out.wav" }, {} },
    // Without dither the input comes out as it went in: nothing was added to it.
    { { plain, "sixteen.wav", "out.wav" }, {} },
    { { plain, "--power=0", "--bits=24", "sixteen.wav", "out.wav" }, {} },
    { { "--bits=12", "--snapshot", "pic.png", "--snapshot-at", "2.5", "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: --snapshot-at 2.5 s is past the end of sixteen.wav (0.10 s): the editor is pictured "
        "at its end" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::string said;
    EXPECT_EQ(Render(c.arguments, said), 0) << said;
    std::vector<std::string> lines;
    std::istringstream stream(said);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(fs::exists(Path("out.wav")));
  }
}

// A WAV stream as a program writing to a pipe makes it: a header whose sizes are whatever the
// writer put there, then the frames, then the bytes of trailing, all produced a piece at a time.
class WavStreamMaker
{
public:
  // kind: "RIFF" or "RF64" (whose sizes go into its ds64 chunk). Samples of 64-bit float when
  // doubles, else 16-bit integers, stereo; frame f's channel c is Sample(f, c).
  WavStreamMaker(const char* kind, std::uint64_t riffSize, std::uint64_t dataSize, bool doubles)
      : sampleBytes(doubles ? 8 : 2)
  {
    const bool rf64 = std::string(kind) == "RF64";
    Text(kind);
    Le(rf64 ? 0xffffffffu : riffSize, 4);
    Text("WAVE");
    if (rf64)
    {
      Text("ds64");
      Le(28, 4);
      Le(riffSize, 8);
      Le(dataSize, 8);
      Le(dataSize / std::uint64_t(2 * sampleBytes), 8);
      Le(0, 4);
    }
    Text("fmt ");
    Le(16, 4);
    Le(doubles ? 3 : 1, 2);
    Le(2, 2);
    Le(48000, 4);
    Le(48000u * 2u * sampleBytes, 4);
    Le(2u * sampleBytes, 2);
    Le(8u * sampleBytes, 2);
    Text("data");
    Le(rf64 ? 0xffffffffu : dataSize, 4);
  }

  // Each sample a 16-bit code, so that plain rounding at 16 bits gives it back.
  static double Sample(std::int64_t frame, int channel)
  {
    return double((frame * 37 + channel * 1001) % 60000 - 30000) / 32768.0;
  }

  // The header, then frames from first on, count of them.
  std::string Frames(std::int64_t first, std::int64_t count)
  {
    std::string bytes = std::move(header);
    header.clear();
    for (std::int64_t f = first; f < first + count; ++f)
      for (int c = 0; c < 2; ++c)
      {
        const double sample = Sample(f, c);
        if (sampleBytes == 8)
          bytes.append(reinterpret_cast<const char*>(&sample), 8);
        else
        {
          const auto code = std::int16_t(std::lround(sample * 32768.0));
          bytes.append(reinterpret_cast<const char*>(&code), 2);
        }
      }
    return bytes;
  }

private:
  void Text(const char* text) { header += text; }
  void Le(std::uint64_t value, int bytes)
  {
    for (int i = 0; i < bytes; ++i) header += char(value >> (8 * i));
  }

  unsigned sampleBytes;
  std::string header;
};

// The frames of a finished output as 16-bit codes, interleaved.
std::vector<short> OutputCodes(const std::string& path, SF_INFO& info)
{
  info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<short> codes(std::size_t(info.frames * info.channels));
  const sf_count_t read = sf_readf_short(file, codes.data(), info.frames);
  sf_close(file);
  codes.resize(std::size_t(read * info.channels));
  return codes;
}

// A WAV stream on a pipe is read to its end whatever placeholder its header holds for the
// length, which one line says; a stated length is kept to (chunks may follow), and a stream
// that ends before it is warned as a file cut short is.
TEST_F(Warnings, AWavStreamIsReadToItsEndWhateverItsHeaderSays)
{
  constexpr std::int64_t kFrames = 20000;
  constexpr std::uint64_t kBytes = kFrames * 4;
  const std::string came = " frames came; all were read";
  struct Case
  {
    const char* name;
    const char* kind;
    std::uint64_t riffSize;
    std::uint64_t dataSize;
    std::string trailing;   // bytes after the frames
    std::int64_t frames;    // in the output
    std::string warning;    // the line on stderr, if any
    bool namedPipe = false; // through a FIFO named as INPUT instead of standard input
  };
  const std::string placeholder = "ombrix-render: WARN: the header of - states ";
  const Case cases[] = {
    { "no length", "RIFF", 0, 0, "", kFrames, placeholder + "0 frames (0 bytes, a placeholder), but 20000" + came },
    { "SoX's placeholder", "RIFF", 0x7ffff024, 0x7ffff000, "", kFrames,
      placeholder + "536869888 frames (0x7ffff000 bytes, a placeholder), but 20000" + came },
    { "the largest 32-bit size", "RIFF", 0xffffffff, 0xffffffff, "", kFrames,
      placeholder + "1073741823 frames (0xffffffff bytes, a placeholder), but 20000" + came },
    { "a placeholder in the RIFF size only", "RIFF", 0xffffffff, 2000, "", kFrames,
      placeholder + "500 frames (0x7d0 bytes, a placeholder), but 20000" + came },
    { "RF64 of no length", "RF64", 0, 0, "", kFrames,
      placeholder + "0 frames (0 bytes, a placeholder), but 20000" + came },
    { "RF64 of the largest 64-bit size", "RF64", ~std::uint64_t(0), ~std::uint64_t(0), "", kFrames,
      placeholder + "4611686018427387903 frames (0xffffffffffffffff bytes, a placeholder), but 20000" + came },
    { "a stated length that came", "RIFF", 36 + kBytes, kBytes, "", kFrames, "" },
    { "a stated length with a chunk after it", "RIFF", 36 + kBytes + 16, kBytes,
      std::string("LIST\x08\0\0\0INFOabcd", 16), kFrames, "" },
    { "a stated length of RF64", "RF64", 36 + kBytes, kBytes, "", kFrames, "" },
    { "a pipe cut short", "RIFF", 36 + 2 * kBytes, 2 * kBytes, "", kFrames,
      "ombrix-render: WARN: premature end of -: 40000 frames promised, 20000 read" },
    { "a named pipe", "RIFF", 0x7ffff024, 0x7ffff000, "", kFrames,
      "ombrix-render: WARN: the header of fifo.wav states 536869888 frames (0x7ffff000 bytes, a placeholder), but "
      "20000" +
          came,
      true },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WavStreamMaker maker(c.kind, c.riffSize, c.dataSize, false);
    const std::string bytes = maker.Frames(0, kFrames) + c.trailing;
    std::vector<std::string> arguments { "--plugin",     OMBRIX_CLAP_PATH, "-q",
                                         "--dither=off", "--power=0",      c.namedPipe ? "fifo.wav" : "-",
                                         "out.wav" };
    ProcessOptions options;
    options.folder = folder.string();
    options.stdinPipe = !c.namedPipe;
    if (c.namedPipe)
    {
      ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0600), 0);
    }
    RenderProcess render(arguments, options);
    ASSERT_TRUE(render.Started());
    if (c.namedPipe)
    {
      std::ofstream fifo(Path("fifo.wav"), std::ios::binary);
      fifo << bytes;
    }
    else
      ASSERT_TRUE(render.Feed(bytes));
    ASSERT_EQ(render.Wait(), 0) << render.Err();
    EXPECT_EQ(render.Err(), c.warning.empty() ? "" : c.warning + "\n");
    SF_INFO info {};
    const std::vector<short> codes = OutputCodes(Path("out.wav"), info);
    ASSERT_EQ(info.frames, c.frames);
    for (std::int64_t f = 0; f < c.frames; ++f)
      for (int c2 = 0; c2 < 2; ++c2)
        ASSERT_EQ(codes[std::size_t(2 * f + c2)], std::lround(WavStreamMaker::Sample(f, c2) * 32768.0)) << f;
    fs::remove(Path("fifo.wav"));
  }
}

// A WAV stream of an encoding whose frames vary in size (MS ADPCM) goes on to libsndfile whole,
// its header included, and any other format on a pipe is left to libsndfile from its first
// byte: each is read as the same file is.
TEST_F(Warnings, OtherStreamsOnAPipeAreReadAsTheirFilesAre)
{
  struct Case
  {
    const char* name;
    int format;
  };
  const Case cases[] = {
    { "adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM },
    { "sweep.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteSweep(Path(c.name), c.format, 2, 48000, 48000));
    ProcessOptions options;
    options.folder = folder.string();
    options.stdinPipe = true;
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "-q", "--seed", "8", "-", "piped.wav" }, options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(render.Feed(FileBytes(Path(c.name))));
    ASSERT_EQ(render.Wait(), 0) << render.Err();
    std::string said;
    ASSERT_EQ(Render({ "--seed", "8", c.name, "file.wav" }, said), 0) << said;
    EXPECT_EQ(FileBytes(Path("piped.wav")), FileBytes(Path("file.wav")));
    SF_INFO info {};
    EXPECT_FALSE(OutputCodes(Path("piped.wav"), info).empty());
    // Whole ADPCM blocks: the last is filled out.
    EXPECT_GE(info.frames, 48000);
  }
}

// Past 2 GiB of sound data a stream with SoX's placeholder goes on to its end: 64-bit samples,
// made as they go through a real pipe, never stored.
TEST_F(Warnings, AStreamPastItsTwoGigabytePlaceholderIsReadToItsEnd)
{
#if defined(OMBRIX_THREAD_SANITIZER)
  GTEST_SKIP() << "2 GB through every instrumented access takes minutes; reading a stream adds no thread";
#endif
  constexpr std::uint64_t kPlaceholder = 0x7ffff000;
  constexpr std::int64_t kPiece = 1 << 16;
  // 16 bytes a frame: the placeholder's frames and a million more, 2.16 GB.
  constexpr std::int64_t kFrames = std::int64_t(kPlaceholder / 16) + 1000000;
  ProcessOptions options;
  options.folder = folder.string();
  options.stdinPipe = true;
  RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "-q", "--dither=off", "--power=0", "-", "out.wav" }, options);
  ASSERT_TRUE(render.Started());
  WavStreamMaker maker("RIFF", kPlaceholder + 36, kPlaceholder, true);
  // One piece made once and sent again and again: its frames repeat every kPiece.
  const std::string header = maker.Frames(0, 0);
  const std::string piece = maker.Frames(0, kPiece);
  ASSERT_TRUE(render.Feed(header));
  for (std::int64_t sent = 0; sent < kFrames; sent += kPiece)
    ASSERT_TRUE(render.Feed(piece.substr(0, std::size_t(std::min(kPiece, kFrames - sent)) * 16)));
  ASSERT_EQ(render.Wait(), 0) << render.Err();
  EXPECT_EQ(render.Err(), "ombrix-render: WARN: the header of - states 134217472 frames (0x7ffff000 bytes, a "
                          "placeholder), but " +
                              std::to_string(kFrames) + " frames came; all were read\n");
  SF_INFO info {};
  SNDFILE* file = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.frames, kFrames);
  // The last frames are the stream's last, past the placeholder.
  constexpr std::int64_t kTail = 4096;
  std::vector<short> tail(2 * kTail);
  ASSERT_EQ(sf_seek(file, kFrames - kTail, SEEK_SET), kFrames - kTail);
  ASSERT_EQ(sf_readf_short(file, tail.data(), kTail), kTail);
  sf_close(file);
  for (std::int64_t f = kFrames - kTail; f < kFrames; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(tail[std::size_t(2 * (f - (kFrames - kTail)) + c)],
                std::lround(WavStreamMaker::Sample(f % kPiece, c) * 32768.0))
          << f;
}

// A mono float file of the given samples at 44.1 kHz.
bool WriteMono(const std::string& path, const std::vector<float>& samples)
{
  SF_INFO info {};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const auto frames = sf_count_t(samples.size());
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// The number after label on the report's line that begins with it.
long long ReportNumber(const std::string& report, const std::string& label)
{
  const std::size_t at = report.find("\n  " + label);
  if (at == std::string::npos) return -1;
  return std::stoll(report.substr(report.find_first_not_of(' ', at + 3 + label.size())));
}

// Both clip counts against a count of their own: the input samples beyond full scale, whichever
// sign, and the output codes beyond the grid's ends, from the plain recursion on the same seed.
TEST_F(Warnings, ClipCountsMatchAnIndependentCountForEachSign)
{
  constexpr std::uint32_t kSeed = 4711;
  constexpr std::size_t kSamples = 88200;
  constexpr int kBlock = 512;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float mix[] = { -1.5f, 1.5f, 1.0f, -1.0f, 0.99999f, -1.00001f, 3.0f, kNan, kInfinity, -kInfinity, 0.25f };
  struct Case
  {
    const char* name;
    std::vector<float> samples;
  };
  std::vector<float> mixed(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) mixed[i] = mix[(i * 7 + i / 13) % std::size(mix)];
  const Case cases[] = {
    { "minus 1.5", std::vector<float>(kSamples, -1.5f) },
    { "plus 1.5", std::vector<float>(kSamples, 1.5f) },
    { "a mix", mixed },
  };
  for (const Case& c : cases)
    for (const bool dither : { true, false })
    {
      SCOPED_TRACE(std::string(c.name) + (dither ? ", dither on" : ", dither off"));
      ASSERT_TRUE(WriteMono(Path("in.wav"), c.samples));
      long long beyond = 0;
      long long nonFinite = 0;
      for (const float x : c.samples)
      {
        beyond += std::isfinite(x) && (x > 1.0f || x < -1.0f) ? 1 : 0;
        nonFinite += std::isfinite(x) ? 0 : 1;
      }
      // The plug-in's output block by block, and the codes beyond the 16-bit grid's ends.
      test::ReferenceDither reference(kSeed);
      long long clamped = 0;
      for (std::size_t first = 0; first < kSamples; first += kBlock)
      {
        const std::size_t count = std::min<std::size_t>(kBlock, kSamples - first);
        std::vector<std::vector<double>> in { std::vector<double>(c.samples.begin() + std::ptrdiff_t(first),
                                                                  c.samples.begin() + std::ptrdiff_t(first + count)) };
        std::vector<std::vector<double>> out;
        out.resize(1);
        (void)reference.Render(in, out, {}, 32768.0, dither);
        for (const double y : out[0]) clamped += y * 32768.0 > 32767.0 || y * 32768.0 < -32768.0 ? 1 : 0;
      }

      ProcessOptions options;
      options.folder = folder.string();
      RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--seed", std::to_string(kSeed), "--power", "0", "--dither",
                             dither ? "on" : "off", "in.wav", "out.wav" },
                           options);
      ASSERT_EQ(render.Wait(), 0) << render.Err();
      EXPECT_EQ(ReportNumber(render.Out(), "clipped input"), beyond) << render.Out();
      EXPECT_EQ(ReportNumber(render.Out(), "clamped samples"), clamped) << render.Out();
      EXPECT_EQ(ReportNumber(render.Out(), "non-finite input"), nonFinite) << render.Out();
      std::vector<std::string> expected;
      if (nonFinite > 0)
        expected.push_back("ombrix-render: WARN: in.wav holds " + std::to_string(nonFinite) +
                           " samples that are not finite (NaN or infinity)");
      expected.push_back("ombrix-render: WARN: in.wav holds " + std::to_string(beyond) +
                         " samples beyond full scale, clipped to it before dithering");
      if (clamped > 0)
        expected.push_back("ombrix-render: WARN: " + std::to_string(clamped) +
                           " samples of out.wav clamped at the ends of the 16-bit grid");
      std::vector<std::string> lines;
      std::istringstream stream(render.Err());
      for (std::string line; std::getline(stream, line);) lines.push_back(line);
      EXPECT_EQ(lines, expected);
    }
}

// An input of nothing but NaN is read as silence, to which the plug-in adds its dither: the
// report gives that noise, as the plain recursion on the same seed makes it.
TEST_F(Warnings, AnAllNanInputReportsTheNoiseActuallyAdded)
{
  constexpr std::uint32_t kSeed = 99;
  constexpr std::size_t kSamples = 44100;
  ASSERT_TRUE(WriteMono(Path("nan.wav"), std::vector<float>(kSamples, std::numeric_limits<float>::quiet_NaN())));
  test::ReferenceDither reference(kSeed);
  double sumSquares = 0.0;
  for (std::size_t first = 0; first < kSamples; first += 512)
  {
    const std::size_t count = std::min<std::size_t>(512, kSamples - first);
    std::vector<std::vector<double>> in { std::vector<double>(count, std::nan("")) };
    std::vector<std::vector<double>> out(1);
    (void)reference.Render(in, out, {}, 32768.0, true);
    for (const double y : out[0]) sumSquares += y * 32768.0 * y * 32768.0;
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.3f LSB RMS", std::sqrt(sumSquares / double(kSamples)));
  ASSERT_GT(sumSquares, 0.0);

  ProcessOptions options;
  options.folder = folder.string();
  RenderProcess render(
      { "--plugin", OMBRIX_CLAP_PATH, "--seed", std::to_string(kSeed), "--power", "0", "nan.wav", "out.wav" }, options);
  ASSERT_EQ(render.Wait(), 0) << render.Err();
  EXPECT_NE(render.Out().find(expected), std::string::npos) << expected << "\n" << render.Out();
  EXPECT_EQ(ReportNumber(render.Out(), "non-finite input"), std::int64_t(kSamples)) << render.Out();
}

} // namespace
} // namespace kit::render
