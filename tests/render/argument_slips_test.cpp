// ombrix-render given the slips a user makes, in a folder of ordinary files: each row is a
// command, its exit status, what it says on stderr line by line, and which files it may change.
// Every other file, hidden ones included, must be byte for byte, mode for mode and link for
// link what it was; a changed file keeps the mode of the one it replaced.
#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "render/render_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <set>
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

// The longest names a file system takes.
const std::string kLongWav = std::string(251, 'w') + ".wav";
// Each long name is 251 letters plus a four-byte extension, 255 bytes in all; the wav one sits in
// long/ so that a batch into done/ gets an output name of the same length.
const std::string kLongPng = std::string(251, 'p') + ".png";

// The files every row starts from.
void MakeTree(const fs::path& root)
{
  // Joins a name under root and gives it as a string, the form WriteSweep, PutBytes and mkfifo
  // take.
  const auto at = [&](const char* name) { return (root / name).string(); };
  // sub holds a second in.wav for the batch name clash, done is the empty batch target, dir.png
  // and dir.wav are folders with file extensions, kept holds an earlier batch's outputs and long
  // holds the 255-byte name.
  fs::create_directories(root / "sub");
  fs::create_directories(root / "done");
  fs::create_directories(root / "dir.png");
  fs::create_directories(root / "dir.wav");
  fs::create_directories(root / "kept");
  fs::create_directories(root / "long");
  // in.wav is 24-bit stereo and other.flac is 16-bit mono, which is why the 16-bit batch rows
  // expect a warning for other.flac alone.
  ASSERT_TRUE(WriteSweep(at("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 9600));
  ASSERT_TRUE(WriteSweep(at("other.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, 4800));
  // The copy under sub has the same bytes and base name as in.wav, so a batch of both aims two
  // outputs at one name in done.
  fs::copy_file(at("in.wav"), at("sub/in.wav"));
  fs::copy_file(at("in.wav"), root / "long" / kLongWav);
  // The hard link and the symlink reach in.wav under other spellings; the rows expect both refused
  // as the INPUT file, so the check cannot rest on the path text alone.
  fs::create_hard_link(at("in.wav"), at("hard-in.wav"));
  fs::create_symlink("in.wav", at("link-in.wav"));
  // link-pic.png leads to in.wav and link-out.png to out.wav, for the snapshot rows; link-out.wav
  // leads to sub/target.wav, which does not exist yet, so writing through it makes sub/target.wav
  // the only changed path.
  fs::create_symlink("in.wav", at("link-pic.png"));
  fs::create_symlink("out.wav", at("link-out.png"));
  fs::create_symlink("sub/target.wav", at("link-out.wav"));
  // Text rather than audio, so a run that replaces out.wav leaves bytes that start with RIFF, and
  // one that does not leaves this text.
  PutBytes(at("out.wav"), "an earlier master");
  // What an earlier batch into kept left.
  PutBytes(at("kept/in.wav"), "an earlier batch's master");
  // A dangling link in kept: the batch row expects it counted as already there although nothing is
  // behind it.
  fs::create_symlink("nowhere.wav", at("kept/link-in.wav"));
  PutBytes(at("private.wav"), "a private master");
  // Mode 0600; the row that replaces private.wav checks the new file keeps exactly this mode.
  fs::permissions(at("private.wav"), fs::perms::owner_read | fs::perms::owner_write);
  PutBytes(at("ro.wav"), "a master kept read-only");
  // Read-only for everyone, so the row naming it as OUTPUT expects a refusal and the file left as
  // it is.
  fs::permissions(at("ro.wav"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Begins with the eight-byte PNG signature so it passes as an earlier picture a snapshot may
  // replace; notes.png lacks the signature and must be refused.
  PutBytes(at("pic.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "an earlier picture");
  PutBytes(at("notes.png"), "notes, not a picture");
  // A .wav name with non-audio bytes, for the batch row where one input cannot be read.
  PutBytes(at("broken.wav"), "a shopping list, not audio");
  // A named pipe with a .wav name; opening it to write could block, and the row expects it refused
  // as not a regular file.
  ASSERT_EQ(::mkfifo(at("fifo.wav").c_str(), 0644), 0);
}

// One row of the table: Check rebuilds the tree, runs the command and holds its status, stderr and
// every file against the row.
struct Slip
{
  const char* name;
  // Only the row's own arguments; Check puts the plugin option in front of them.
  std::vector<std::string> arguments;
  // The status Wait is expected to return: 0 for the runs that write, 1 for every refusal or
  // failed batch.
  int exit;
  // stderr, line by line; a line ending in * need only begin with what comes before it.
  std::vector<std::string> errorLines;
  std::set<std::string> changed; // files made or replaced
  std::string stdinFile;         // in the folder; empty: none
};

// getline drops each newline, so text ending in one gives no trailing empty line and an empty
// stderr gives no lines, matching a row with no errorLines.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// For example the expected "ombrix-render: too many files*" matches any line starting with
// "ombrix-render: too many files"; without a trailing * the whole line must be equal, and an empty
// expected line matches only an empty line.
bool LineMatches(const std::string& line, const std::string& expected)
{
  if (!expected.empty() && expected.back() == '*') return line.starts_with(expected.substr(0, expected.size() - 1));
  return line == expected;
}

class ArgumentSlips : public testing::Test
{
protected:
  void SetUp() override
  {
    // The process id keeps concurrent test processes apart; removing first clears anything a
    // crashed run left there.
    root = fs::temp_directory_path() / ("ombrix-slips-" + std::to_string(::getpid()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // The tree is removed and rebuilt for every row, so no row sees what an earlier one wrote or
  // refused.
  void Check(const Slip& slip)
  {
    SCOPED_TRACE(slip.name);
    fs::remove_all(root);
    fs::create_directories(root);
    MakeTree(root);
    // Taken after MakeTree and before the run, so every difference afterwards is the command's
    // doing.
    const std::map<std::string, Entry> before = Contents(root);

    std::vector<std::string> arguments { "--plugin", OMBRIX_CLAP_PATH };
    arguments.insert(arguments.end(), slip.arguments.begin(), slip.arguments.end());
    ProcessOptions options;
    options.folder = root.string();
    // The stdin file is resolved inside the folder, so a row names it the way it names its other
    // files.
    if (!slip.stdinFile.empty()) options.stdinFile = (root / slip.stdinFile).string();
    RenderProcess process(arguments, options);
    ASSERT_TRUE(process.Started());
    // Stderr is printed with a wrong status, since it usually says why.
    EXPECT_EQ(process.Wait(), slip.exit) << process.Err();

    const std::vector<std::string> lines = Lines(process.Err());
    // The counts are compared on their own and then only the shared prefix line by line, so a
    // missing or extra line is reported without reading past either vector.
    EXPECT_EQ(lines.size(), slip.errorLines.size()) << process.Err();
    for (std::size_t i = 0; i < std::min(lines.size(), slip.errorLines.size()); ++i)
      EXPECT_TRUE(LineMatches(lines[i], slip.errorLines[i])) << lines[i] << "\n  expected " << slip.errorLines[i];

    const std::map<std::string, Entry> after = Contents(root);
    // The union of both listings, so a file the run removed and one it left behind are both
    // visited.
    std::set<std::string> paths;
    for (const auto& [path, entry] : before) paths.insert(path);
    for (const auto& [path, entry] : after) paths.insert(path);
    for (const std::string& path : paths)
    {
      SCOPED_TRACE(path);
      const auto was = before.find(path);
      const auto is = after.find(path);
      // A path the row does not list must exist before and after with an equal Entry; the message
      // says whether it vanished or appeared.
      if (!slip.changed.contains(path))
      {
        ASSERT_TRUE(was != before.end() && is != after.end()) << (is == after.end() ? "removed" : "left behind");
        EXPECT_TRUE(was->second == is->second) << "changed";
        continue;
      }
      // A listed path must now be a regular file whose bytes start as WAV, FLAC or PNG, so
      // leftovers or partial text fail; the mode check applies only where a file was replaced, not
      // newly made.
      ASSERT_TRUE(is != after.end()) << "not written";
      EXPECT_EQ(is->second.kind, 'f');
      EXPECT_TRUE(is->second.bytes.starts_with("RIFF") || is->second.bytes.starts_with("fLaC") ||
                  is->second.bytes.starts_with("\x89PNG"));
      if (was != before.end())
      {
        EXPECT_EQ(is->second.mode, was->second.mode) << "the mode of the file replaced";
      }
    }
  }

  fs::path root;
};

TEST_F(ArgumentSlips, NothingButTheNamedOutputIsEverReplaced)
{
  // The message names the link as given, not the file it leads to.
  const std::string refusedLink = "ombrix-render: OUTPUT link-in.wav is the INPUT file; give another OUTPUT";
  // Refusals come first, each expecting exit 1 and no changed file, then the runs that write and
  // the batch rows with the files each may touch.
  const std::vector<Slip> slips {
    // A lone argument is no longer the demo's OUTPUT.
    { "a lone INPUT",
      { "in.wav" },
      1,
      { "ombrix-render: missing OUTPUT: give INPUT OUTPUT (--demo OUTPUT renders the built-in demo)" },
      {},
      "" },
    { "OUTPUT is INPUT",
      { "in.wav", "in.wav" },
      1,
      { "ombrix-render: OUTPUT in.wav is the INPUT file; give another OUTPUT" },
      {},
      "" },
    { "OUTPUT is INPUT through ./",
      { "in.wav", "./in.wav" },
      1,
      { "ombrix-render: OUTPUT ./in.wav is the INPUT file; give another OUTPUT" },
      {},
      "" },
    { "OUTPUT is INPUT through ..",
      { "in.wav", "sub/../in.wav" },
      1,
      { "ombrix-render: OUTPUT sub/../in.wav is*" },
      {},
      "" },
    { "OUTPUT is a link to INPUT", { "in.wav", "link-in.wav" }, 1, { refusedLink }, {}, "" },
    { "OUTPUT is a hard link to INPUT",
      { "in.wav", "hard-in.wav" },
      1,
      { "ombrix-render: OUTPUT hard-in.wav is*" },
      {},
      "" },
    { "OUTPUT is the file on standard input",
      { "-", "in.wav" },
      1,
      { "ombrix-render: OUTPUT in.wav is the INPUT file; give another OUTPUT" },
      {},
      "in.wav" },
    { "OUTPUT is read-only",
      { "in.wav", "ro.wav" },
      1,
      { "ombrix-render: ro.wav is read-only; it is not replaced" },
      {},
      "" },
    { "OUTPUT is a pipe",
      { "in.wav", "fifo.wav" },
      1,
      { "ombrix-render: fifo.wav is not a regular file; it is not replaced" },
      {},
      "" },
    { "OUTPUT is a folder", { "in.wav", "dir.wav" }, 1, { "ombrix-render: dir.wav is a folder, not a file" }, {}, "" },
    { "OUTPUT of no known format",
      { "in.wav", "new.ogg" },
      1,
      { "ombrix-render: cannot tell the format of new.ogg: use .wav, .rf64, .w64, .flac, .aif or .aiff" },
      {},
      "" },
    { "three files", { "in.wav", "other.flac", "x.wav" }, 1, { "ombrix-render: too many files*" }, {}, "" },
    { "the demo given an INPUT",
      { "--demo", "in.wav", "x.wav" },
      1,
      { "ombrix-render: --demo takes no INPUT: give --demo OUTPUT" },
      {},
      "" },
    // The snapshot's picture.
    { "snapshot onto INPUT",
      { "--snapshot", "in.wav", "in.wav", "x.wav" },
      1,
      { "ombrix-render: the snapshot in.wav must end in .png" },
      {},
      "" },
    { "snapshot onto OUTPUT",
      { "--snapshot", "out.wav", "in.wav", "out.wav" },
      1,
      { "ombrix-render: the snapshot out.wav must end in .png" },
      {},
      "" },
    { "snapshot through a link onto INPUT",
      { "--snapshot", "link-pic.png", "in.wav", "x.wav" },
      1,
      { "ombrix-render: the snapshot link-pic.png is the INPUT file" },
      {},
      "" },
    { "snapshot through a link onto OUTPUT",
      { "--snapshot", "link-out.png", "in.wav", "out.wav" },
      1,
      { "ombrix-render: the snapshot link-out.png is the OUTPUT file" },
      {},
      "" },
    { "snapshot onto a file that is no picture",
      { "--snapshot", "notes.png", "in.wav", "x.wav" },
      1,
      { "ombrix-render: the snapshot notes.png exists and is not a PNG picture; it is not replaced" },
      {},
      "" },
    { "snapshot onto a folder",
      { "--snapshot", "dir.png", "in.wav", "x.wav" },
      1,
      { "ombrix-render: the snapshot dir.png is a folder, not a file" },
      {},
      "" },
    { "snapshot of standard input",
      { "--snapshot", "pic.png", "-", "x.wav" },
      1,
      { "ombrix-render: --snapshot reads INPUT a second time: give a file, not standard input" },
      {},
      "in.wav" },
    // Runs that write, and only what they name.
    { "INPUT OUTPUT", { "in.wav", "out.wav" }, 0, {}, { "out.wav" }, "" },
    { "a private OUTPUT keeps its mode", { "in.wav", "private.wav" }, 0, {}, { "private.wav" }, "" },
    { "a linked OUTPUT is written through the link", { "in.wav", "link-out.wav" }, 0, {}, { "sub/target.wav" }, "" },
    { "the demo", { "--demo", "demo.wav" }, 0, {}, { "demo.wav" }, "" },
    { "options as --name=value, files after --",
      { "--bits=20", "--power=3", "--", "in.wav", "-dash.wav" },
      0,
      {},
      { "-dash.wav" },
      "" },
    { "standard input", { "-", "piped.wav" }, 0, {}, { "piped.wav" }, "in.wav" },
    { "a snapshot replaces its picture with the output",
      { "--snapshot", "pic.png", "in.wav", "out.wav" },
      0,
      {},
      { "pic.png", "out.wav" },
      "" },
    { "an OUTPUT of 255 bytes", { "in.wav", kLongWav }, 0, {}, { kLongWav }, "" },
    { "a picture of 255 bytes", { "--snapshot", kLongPng, "in.wav", "x.wav" }, 0, {}, { kLongPng, "x.wav" }, "" },
    { "--version", { "--version" }, 0, {}, {}, "" },
    // Several inputs into a folder.
    { "a batch",
      { "--bits", "16", "in.wav", "other.flac", "-o", "done" },
      0,
      { "ombrix-render: WARN: other.flac is already at or below 16 bits: dithering only adds noise to it" },
      { "done/in.wav", "done/other.flac" },
      "" },
    { "a batch with one file it cannot read",
      { "-j", "1", "broken.wav", "in.wav", "-o", "done" },
      1,
      { "ombrix-render: cannot read broken.wav*", "ombrix-render: 1 of 2 files written, 1 failed*" },
      { "done/in.wav" },
      "" },
    { "a batch whose two inputs share a name",
      { "in.wav", "sub/in.wav", "-o", "done" },
      1,
      { "ombrix-render: in.wav and sub/in.wav would both be written to done/in.wav" },
      {},
      "" },
    { "a batch into its inputs' folder",
      { "in.wav", "-o", "." },
      1,
      { "ombrix-render: the output ./in.wav for in.wav is the INPUT file in.wav; give another folder" },
      {},
      "" },
    { "a batch onto an earlier batch's output",
      { "-j", "1", "in.wav", "other.flac", "-o", "kept" },
      1,
      { "ombrix-render: kept/in.wav is already there; it is not replaced (--overwrite replaces it)",
        "ombrix-render: WARN: other.flac is already at or below 16 bits: dithering only adds noise to it",
        "ombrix-render: 1 of 2 files written, 1 failed*" },
      { "kept/other.flac" },
      "" },
    { "a batch onto a link, even one that leads nowhere",
      { "link-in.wav", "-o", "kept" },
      1,
      { "ombrix-render: kept/link-in.wav is already there; it is not replaced (--overwrite replaces it)",
        "ombrix-render: 0 of 1 files written, 1 failed*" },
      {},
      "" },
    { "a batch told to overwrite", { "--overwrite", "in.wav", "-o", "kept" }, 0, {}, { "kept/in.wav" }, "" },
    { "--overwrite without a batch",
      { "--overwrite", "in.wav", "x.wav" },
      1,
      { "ombrix-render: --overwrite is for -o FOLDER: an OUTPUT given by name is replaced anyway" },
      {},
      "" },
    { "a batch whose output's name is 255 bytes",
      { "long/" + kLongWav, "-o", "done" },
      0,
      {},
      { "done/" + kLongWav },
      "" },
    { "a batch into a folder that is not there",
      { "in.wav", "-o", "missing" },
      1,
      { "ombrix-render: the output folder missing is not there" },
      {},
      "" },
    { "a batch into a file",
      { "in.wav", "-o", "out.wav" },
      1,
      { "ombrix-render: the output folder out.wav is a file, not a folder" },
      {},
      "" },
  };
  // Check rebuilds the tree for each row, so the order of rows does not affect their outcomes.
  for (const Slip& slip : slips) Check(slip);
}

TEST_F(ArgumentSlips, TwoBatchesOfOneNameIntoOneFolderReplaceNothingOfEachOther)
{
  // As xargs -P runs them for two folders of mixes with the same names: each output is written
  // by one batch and refused by the other, whichever comes first.
  fs::create_directories(root / "a");
  // done starts empty, so every file in it afterwards was written by one of the two batches.
  fs::create_directories(root / "b");
  fs::create_directories(root / "done");
  // Different lengths tell which batch wrote the file found in done: 9600 frames came from a, 4800
  // from b.
  constexpr int kFramesOfA = 9600;
  constexpr int kFramesOfB = 4800;
  // Both folders hold the same two names, so both batches aim at done/one.wav and done/two.wav.
  for (const char* name : { "one.wav", "two.wav" })
  {
    ASSERT_TRUE(WriteSweep((root / "a" / name).string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, kFramesOfA));
    ASSERT_TRUE(WriteSweep((root / "b" / name).string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, kFramesOfB));
  }
  ProcessOptions options;
  options.folder = root.string();
  // With one job each, a goes one then two and b two then one; the checks accept either batch
  // winning either name.
  RenderProcess a({ "--plugin", OMBRIX_CLAP_PATH, "-q", "-j", "1", "a/one.wav", "a/two.wav", "-o", "done" }, options);
  RenderProcess b({ "--plugin", OMBRIX_CLAP_PATH, "-q", "-j", "1", "b/two.wav", "b/one.wav", "-o", "done" }, options);
  ASSERT_TRUE(a.Started() && b.Started());
  // Both are waited for before either stderr is read, so each holds all of its lines.
  const int exitOfA = a.Wait();
  const int exitOfB = b.Wait();
  for (const char* name : { "one.wav", "two.wav" })
  {
    SCOPED_TRACE(name);
    const std::string refusal =
        std::string("ombrix-render: done/") + name + " is already there; it is not replaced (--overwrite replaces it)";
    const bool refusedByA = a.Err().find(refusal) != std::string::npos;
    // EXPECT_NE on the two flags demands exactly one refusal per name: neither batch replaced the
    // other's file, and neither skipped it.
    const bool refusedByB = b.Err().find(refusal) != std::string::npos;
    EXPECT_NE(refusedByA, refusedByB) << a.Err() << b.Err();
    // The file is the one the other batch wrote.
    SF_INFO info {};
    SNDFILE* file = sf_open((root / "done" / name).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    // Refused by a means b wrote the file, so it holds 4800 frames; otherwise a wrote it and it
    // holds 9600.
    EXPECT_EQ(info.frames, refusedByA ? kFramesOfB : kFramesOfA);
  }
  // Every stderr line must be a refusal or a summary, and a batch exits 1 exactly when it printed
  // something.
  for (const auto& [err, exit] : { std::pair { a.Err(), exitOfA }, std::pair { b.Err(), exitOfB } })
  {
    const std::vector<std::string> lines = Lines(err);
    EXPECT_EQ(exit, lines.empty() ? 0 : 1) << err;
    for (const std::string& line : lines)
      EXPECT_TRUE(line.ends_with("(--overwrite replaces it)") || line.starts_with("ombrix-render: 1 of 2 files written") ||
                  line.starts_with("ombrix-render: 0 of 2 files written"))
          << line;
  }
  // Exactly the two outputs remain, with nothing else in done from either batch.
  const auto done = Contents(root / "done");
  EXPECT_EQ(done.size(), 2u) << "nothing hidden is left";
}

} // namespace
} // namespace kit::render
