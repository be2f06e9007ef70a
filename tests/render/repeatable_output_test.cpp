// --seed makes a render repeat bit for bit, as SoX's -R does: one seed, one output, whether the
// file is rendered alone or in a batch; another seed or none gives other dither. The output of
// the two-thread renderer is the output of a plain loop over the same blocks, and the block size
// changes no bit.
#include "render/audio_files.h"
#include "render/render_process.h"
#include "support/test_folder.h"
#include "tools/host/plugin_library.h"
#include "tools/render/audio_source.h"
#include "tools/render/render_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

class RepeatableOutput : public testing::Test
{
protected:
  void SetUp() override
  {
    folder = test::FreshTestFolder("ombrix-repeat");
    fs::create_directories(folder / "batch");
    ASSERT_TRUE(WriteSweep(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 3 * 48000));
  }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  void Render(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), { "--plugin", OMBRIX_CLAP_PATH, "-q" });
    ProcessOptions options;
    options.folder = folder.string();
    RenderProcess render(arguments, options);
    ASSERT_EQ(render.Wait(), 0) << render.Err();
  }

  fs::path folder;
};

TEST_F(RepeatableOutput, OneSeedOneOutputBitForBit)
{
  Render({ "--seed", "7", "in.wav", "a.wav" });
  Render({ "--seed=7", "in.wav", "b.wav" });
  Render({ "--seed", "8", "in.wav", "other-seed.wav" });
  Render({ "in.wav", "unseeded-1.wav" });
  Render({ "in.wav", "unseeded-2.wav" });
  Render({ "--seed", "7", "-o", "batch", "in.wav" });
  const std::string a = FileBytes(Path("a.wav"));
  ASSERT_GT(a.size(), 3u * 48000 * 4);
  EXPECT_EQ(FileBytes(Path("b.wav")), a);
  EXPECT_EQ(FileBytes(Path("batch/in.wav")), a);
  EXPECT_NE(FileBytes(Path("other-seed.wav")), a);
  EXPECT_NE(FileBytes(Path("unseeded-1.wav")), a);
  EXPECT_NE(FileBytes(Path("unseeded-1.wav")), FileBytes(Path("unseeded-2.wav")));
}

// One seed gives one output whatever --block says, with auto blank on or off.
TEST_F(RepeatableOutput, EveryBlockSizeGivesTheSameOutput)
{
  for (const char* autoBlank : { "off", "on" })
  {
    SCOPED_TRACE(std::string("auto blank ") + autoBlank);
    const std::string reference = std::string("block-512-") + autoBlank + ".wav";
    Render({ "--seed", "5", "--auto-blank", autoBlank, "--block", "512", "in.wav", reference });
    for (const char* block : { "1", "7", "64", "333", "4096" })
    {
      SCOPED_TRACE(std::string("--block ") + block);
      const std::string name = std::string("block-") + block + "-" + autoBlank + ".wav";
      Render({ "--seed", "5", "--auto-blank", autoBlank, "--block", block, "in.wav", name });
      EXPECT_EQ(FileBytes(Path(name)), FileBytes(Path(reference)));
    }
  }
}

// The 16-bit codes of the file, interleaved.
std::vector<int> Codes(const std::string& path)
{
  SF_INFO info {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  std::vector<int> codes(std::size_t(info.frames * info.channels));
  EXPECT_EQ(sf_readf_int(file, codes.data(), info.frames), info.frames);
  sf_close(file);
  for (int& code : codes) code >>= 16;
  return codes;
}

TEST_F(RepeatableOutput, TheTwoThreadRendererGivesWhatAPlainBlockLoopGives)
{
  // A block size that does not divide the renderer's stretches.
  Render({ "--seed", "11", "--block", "300", "in.wav", "out.wav" });

  RenderOptions options;
  options.seed = 11;
  options.blockFrames = 300;
  std::string error;
  std::unique_ptr<AudioSource> source = OpenAudioFile(Path("in.wav"), error);
  ASSERT_NE(source, nullptr) << error;
  std::unique_ptr<RenderSession> session =
      RenderSession::Start(host::PluginLibrary::Load(OMBRIX_CLAP_PATH, error), options, *source, error);
  ASSERT_NE(session, nullptr) << error;
  // Block after block, the main thread's idle every 20 ms of audio, as a host's timer comes.
  std::vector<double> input(2 * 300);
  std::vector<double> output(2 * 300);
  std::vector<int> expected;
  std::int64_t done = 0;
  std::int64_t sinceIdle = 0;
  for (std::int64_t count = 0; (count = source->Read(input.data(), 300)) > 0;)
  {
    ASSERT_TRUE(session->Process(input.data(), output.data(), count, done, error)) << error;
    for (std::size_t i = 0; i < std::size_t(count) * 2; ++i)
      expected.push_back(int(std::clamp(output[i] * 32768.0, -32768.0, 32767.0)));
    done += count;
    sinceIdle += count;
    if (sinceIdle >= 960)
    {
      session->Idle();
      sinceIdle = 0;
    }
  }
  ASSERT_EQ(done, 3 * 48000);
  EXPECT_EQ(Codes(Path("out.wav")), expected);
}

} // namespace
} // namespace kit::render
