// The output file: every sample arrives exactly, at the rate and channel count asked for, and
// the file is there, readable, as soon as it is closed, not before; a failed run leaves no file
// behind and an older file as it was.
#include "support/test_folder.h"
#include "tools/ombrix-host/live_wav_writer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kit::live
{
namespace
{

namespace fs = std::filesystem;

class LiveWavWriterTest : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-host-wav"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

TEST_F(LiveWavWriterTest, SamplesOfAnyGridArriveExactly)
{
  struct Case
  {
    int channels;
    double rate;
  };
  for (const Case c : { Case { 1, 44100.0 }, Case { 2, 96000.0 } })
  {
    SCOPED_TRACE(c.channels);
    const std::string path = Path("out" + std::to_string(c.channels) + ".wav");
    std::string error;
    auto writer = LiveWavWriter::Create(path, c.channels, c.rate, error);
    ASSERT_NE(writer, nullptr) << error;
    // Codes of a 32-bit grid and of a 6-bit one, and full scale either way.
    const std::vector<double> first { 0x1p-31, -1.0, 0.5 + 0x1p-31, 1.0 - 0x1p-31 };
    const std::vector<double> second { 0.25 + 0x1p-5, -0x1p-5 };
    ASSERT_TRUE(writer->Write(first.data(), std::int64_t(first.size()) / c.channels, error)) << error;
    ASSERT_TRUE(writer->Write(second.data(), std::int64_t(second.size()) / c.channels, error)) << error;
    ASSERT_TRUE(writer->Close(error)) << error;
    EXPECT_TRUE(writer->IsClosed());

    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.samplerate, int(c.rate));
    std::vector<double> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(info.frames, std::int64_t(expected.size()) / c.channels);
    std::vector<double> read(expected.size());
    EXPECT_EQ(sf_readf_double(file, read.data(), info.frames), info.frames);
    sf_close(file);
    EXPECT_EQ(read, expected);
  }
}

// The bytes under the folder's hidden entries: the file being written.
std::uintmax_t HiddenBytes(const fs::path& folder)
{
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().parent_path() != folder) bytes += entry.file_size();
  return bytes;
}

TEST_F(LiveWavWriterTest, TheFileGrowsOutOfSightAndReplacesAnOldOneOnlyOnClose)
{
  const std::string path = Path("growing.wav");
  {
    std::ofstream old(path, std::ios::binary);
    old << "an earlier take";
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  std::string error;
  auto writer = LiveWavWriter::Create(path, 2, 48000.0, error);
  ASSERT_NE(writer, nullptr) << error;
  const std::vector<double> block(2 * 4096, 0.125);
  const auto before = HiddenBytes(folder);
  ASSERT_TRUE(writer->Write(block.data(), 4096, error)) << error;
  EXPECT_GE(HiddenBytes(folder), before + block.size() * sizeof(double));
  EXPECT_EQ(fs::file_size(path), std::string("an earlier take").size());
  ASSERT_TRUE(writer->Close(error)) << error;
  EXPECT_GT(fs::file_size(path), block.size() * sizeof(double));
  // The new file keeps the old one's mode; nothing else is left in the folder.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(LiveWavWriterTest, AFolderThatIsNotThereIsOneLine)
{
  const std::string path = Path("missing/out.wav");
  std::string error;
  EXPECT_EQ(LiveWavWriter::Create(path, 2, 48000.0, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(LiveWavWriterTest, DiscardLeavesNothing)
{
  const std::string path = Path("failed.wav");
  std::string error;
  auto writer = LiveWavWriter::Create(path, 1, 48000.0, error);
  ASSERT_NE(writer, nullptr) << error;
  const double sample = 0.5;
  ASSERT_TRUE(writer->Write(&sample, 1, error)) << error;
  writer->Discard();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(writer->IsClosed());
  EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
} // namespace kit::live
