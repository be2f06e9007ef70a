// ombrix-render's command line: every option in each spelling, where the files go in each of
// the three forms, and one clear reason for everything it cannot take.
#include "tools/render/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::render
{
namespace
{

// Prepends the program name so the list mirrors a real argv, with the options starting at index 1.
// The vector is taken by value, so the insertion never changes the caller's list.
bool Parse(std::vector<const char*> arguments, RenderOptions& options, std::string& error)
{
  arguments.insert(arguments.begin(), "ombrix-render");
  return ParseRenderOptions(int(arguments.size()), arguments.data(), options, error);
}

TEST(RenderOptions, DefaultsAndEveryOption)
{
  RenderOptions options;
  std::string error;
  // With only INPUT OUTPUT given, every other field must keep its default. The seed stays an empty
  // optional rather than any number, and the output folder is empty because the two-file form
  // writes one named file.
  ASSERT_TRUE(Parse({ "in.wav", "out.wav" }, options, error)) << error;
  EXPECT_EQ(options.bits, 16);
  EXPECT_EQ(options.power, 9);
  EXPECT_TRUE(options.dither);
  EXPECT_EQ(options.curve, ShapingCurve::kClassic);
  EXPECT_EQ(options.blockFrames, 512);
  EXPECT_FALSE(options.seed.has_value());
  EXPECT_FALSE(options.quiet);
  EXPECT_FALSE(options.demo);
  EXPECT_TRUE(options.pluginPath.empty());
  EXPECT_EQ(options.inputs, std::vector<std::string> { "in.wav" });
  EXPECT_EQ(options.outputPath, "out.wav");
  EXPECT_TRUE(options.outputFolder.empty());

  // Each option written both ways: "--name value" and "--name=value".
  for (const bool attached : { false, true })
  {
    SCOPED_TRACE(attached);
    // The values sit at the edges of their ranges to show that both ends are accepted: power 0,
    // which is the bottom of 0 to 12, and seed 4294967295, which is the largest 32-bit unsigned
    // value.
    const std::vector<std::pair<const char*, const char*>> given {
      { "--bits", "24" },         { "--power", "0" },         { "--dither", "off" },     { "--block", "64" },
      { "--plugin", "/p.clap" },  { "--seed", "4294967295" }, { "--snapshot", "e.png" }, { "--scale", "2" },
      { "--snapshot-at", "1.5" }, { "--curve", "468" },       { "--auto-blank", "on" },
    };
    // words owns the strings and arguments holds c_str pointers into them. words must therefore
    // stay unchanged and alive until Parse returns, or the pointers dangle.
    std::vector<std::string> words;
    for (const auto& [name, value] : given)
    {
      if (attached)
        words.push_back(std::string(name) + "=" + value);
      else
      {
        words.emplace_back(name);
        words.emplace_back(value);
      }
    }
    // -q takes no value, so it is added once as a bare word in both rounds rather than through the
    // pair list.
    words.emplace_back("-q");
    words.emplace_back("in.flac");
    words.emplace_back("out.aiff");
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    // A fresh RenderOptions each round keeps values set in the first round from passing the second
    // round's checks.
    RenderOptions set;
    ASSERT_TRUE(Parse(arguments, set, error)) << error;
    EXPECT_EQ(set.bits, 24);
    EXPECT_EQ(set.power, 0);
    EXPECT_FALSE(set.dither);
    EXPECT_EQ(set.curve, ShapingCurve::kItu468);
    EXPECT_TRUE(set.autoBlank);
    EXPECT_EQ(set.blockFrames, 64);
    EXPECT_EQ(set.pluginPath, "/p.clap");
    EXPECT_EQ(set.seed, 4294967295u);
    EXPECT_EQ(set.snapshotPath, "e.png");
    // Exact equality is sound here because 2 and 1.5 are exactly representable in binary floating
    // point.
    EXPECT_EQ(set.snapshotScale, 2.0f);
    EXPECT_EQ(set.snapshotAt, 1.5);
    EXPECT_TRUE(set.quiet);
    EXPECT_EQ(set.inputs, std::vector<std::string> { "in.flac" });
    EXPECT_EQ(set.outputPath, "out.aiff");
  }

  // --help and --version succeed with no files at all, unlike the empty argument list that is
  // refused below.
  RenderOptions help;
  ASSERT_TRUE(Parse({ "--help" }, help, error));
  EXPECT_TRUE(help.help);
  RenderOptions version;
  ASSERT_TRUE(Parse({ "--version" }, version, error));
  EXPECT_TRUE(version.version);
  EXPECT_EQ(RenderVersion(), "ombrix-render 4.1.0");
  RenderOptions classic;
  // When an option is repeated, the later value wins, even across the two spellings.
  ASSERT_TRUE(Parse({ "--curve", "468", "--curve=classic", "in.wav", "out.wav" }, classic, error)) << error;
  EXPECT_EQ(classic.curve, ShapingCurve::kClassic) << "the last one given counts";
  EXPECT_FALSE(classic.autoBlank) << "off unless asked for";
  RenderOptions blankOff;
  // The attached "on" is overridden by the separate-word "off" that follows. The earlier check
  // shows auto-blank is off when never mentioned.
  ASSERT_TRUE(Parse({ "--auto-blank=on", "--auto-blank", "off", "in.wav", "out.wav" }, blankOff, error)) << error;
  EXPECT_FALSE(blankOff.autoBlank);
  // Each fragment must appear in the usage text, so the help keeps naming both spellings, the
  // choices and the classic default.
  for (const char* part : { "--dither on|off", "--curve classic|468", "(default classic)", "--auto-blank on|off",
                            "--seed N", "--demo", "-o, --out-dir", "-q, --quiet", "--version" })
    EXPECT_NE(RenderUsage().find(part), std::string::npos) << part;
}

// Covers each form: INPUT OUTPUT, --demo OUTPUT, "-" for standard input, and INPUT... -o FOLDER.
// It checks which of outputPath or outputFolder is filled in each case.
TEST(RenderOptions, TheFilesGoWhereEachFormSays)
{
  struct Case
  {
    std::vector<const char*> arguments;
    std::vector<std::string> inputs;
    std::string output;
    std::string folder;
    bool demo;
    // 0 is what the parser leaves when no -j or --jobs is given.
    int jobs;
  };
  // The short options also take their value attached, as "-j2" and "-odone" show, alongside
  // "--out-dir=done".
  const Case cases[] = {
    { { "in.wav", "out.wav" }, { "in.wav" }, "out.wav", "", false, 0 },
    { { "--demo", "demo.wav" }, {}, "demo.wav", "", true, 0 },
    { { "-", "out.flac" }, { "-" }, "out.flac", "", false, 0 },
    // After "--" a name that looks like an option is a file.
    { { "--", "-odd.wav", "--out.wav" }, { "-odd.wav" }, "--out.wav", "", false, 0 },
    { { "a.wav", "b.flac", "-o", "done" }, { "a.wav", "b.flac" }, "", "done", false, 0 },
    { { "-o", "done", "-j", "3", "a.wav" }, { "a.wav" }, "", "done", false, 3 },
    { { "--out-dir=done", "-j2", "a.wav", "b.wav", "c.wav" }, { "a.wav", "b.wav", "c.wav" }, "", "done", false, 2 },
    { { "-odone", "a.wav" }, { "a.wav" }, "", "done", false, 0 },
  };
  for (const Case& c : cases)
  {
    // In each case exactly one of output and folder is empty, so the concatenation shows whichever
    // destination was given.
    SCOPED_TRACE(testing::PrintToString(c.inputs) + " " + c.output + c.folder);
    RenderOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.arguments, options, error)) << error;
    EXPECT_EQ(options.inputs, c.inputs);
    EXPECT_EQ(options.outputPath, c.output);
    EXPECT_EQ(options.outputFolder, c.folder);
    EXPECT_EQ(options.demo, c.demo);
    EXPECT_EQ(options.jobs, c.jobs);
  }
}

// Each refusal must produce one exact reason, and value errors quote the word as given, even when
// it is empty.
TEST(RenderOptions, RefusesWhatIsOutOfRangeMisplacedOrUnknown)
{
  struct Case
  {
    std::vector<const char*> arguments;
    const char* message; // the whole reason
  };
  // The values fall just outside each range: bits 5 and 33 around 6 to 32, seed 4294967296 one
  // past the 32-bit maximum, and -1 or -3 below zero. "-qv" shows that short flags cannot be
  // bundled, and the later cases show that forms which cannot be combined are refused by name.
  const Case cases[] = {
    { { "--bits", "5", "i.wav", "o.wav" }, "--bits must be a whole number from 6 to 32, not \"5\"" },
    { { "--bits=33", "i.wav", "o.wav" }, "--bits must be a whole number from 6 to 32, not \"33\"" },
    { { "--bits", "16.5", "i.wav", "o.wav" }, "--bits must be a whole number from 6 to 32, not \"16.5\"" },
    { { "--power", "13", "i.wav", "o.wav" }, "--power must be a whole number from 0 to 12, not \"13\"" },
    { { "--power", "-1", "i.wav", "o.wav" }, "--power must be a whole number from 0 to 12, not \"-1\"" },
    { { "--dither", "yes", "i.wav", "o.wav" }, "--dither must be on or off, not \"yes\"" },
    { { "--curve", "itu", "i.wav", "o.wav" }, "--curve must be classic or 468, not \"itu\"" },
    { { "--curve=Classic", "i.wav", "o.wav" }, "--curve must be classic or 468, not \"Classic\"" },
    { { "--curve", "", "i.wav", "o.wav" }, "--curve must be classic or 468, not \"\"" },
    { { "--auto-blank", "yes", "i.wav", "o.wav" }, "--auto-blank must be on or off, not \"yes\"" },
    { { "--block", "0", "i.wav", "o.wav" }, "--block must be a whole number of frames from 1 to 1048576, not \"0\"" },
    { { "--seed", "4294967296", "i.wav", "o.wav" },
      "--seed must be a whole number from 0 to 4294967295, not \"4294967296\"" },
    { { "--seed", "-3", "i.wav", "o.wav" }, "--seed must be a whole number from 0 to 4294967295, not \"-3\"" },
    { { "-j", "0", "a.wav", "-o", "d" }, "-j must be a whole number of files from 1 to 1024, not \"0\"" },
    { { "--bits" }, "--bits needs a value" },
    { { "i.wav", "o.wav", "-o" }, "-o needs a value" },
    { { "--quiet=1", "i.wav", "o.wav" }, "--quiet takes no value" },
    { { "--frobnicate", "o.wav" }, "unknown option --frobnicate (see --help)" },
    { { "-x", "o.wav" }, "unknown option -x (see --help)" },
    { { "-qv", "i.wav", "o.wav" }, "unknown option -qv (see --help)" },
    { {}, "no INPUT and OUTPUT given (see --help)" },
    { { "mysong.wav" }, "missing OUTPUT: give INPUT OUTPUT (--demo OUTPUT renders the built-in demo)" },
    { { "a.wav", "b.wav", "c.wav" }, "too many files: give INPUT OUTPUT, or INPUT... -o FOLDER" },
    { { "--demo" }, "--demo needs an OUTPUT file" },
    { { "--demo", "in.wav", "out.wav" }, "--demo takes no INPUT: give --demo OUTPUT" },
    { { "--demo", "-o", "d" }, "--demo writes one OUTPUT: give --demo OUTPUT without -o" },
    { { "-o", "d" }, "no INPUT given for the folder d (see --help)" },
    { { "-", "-o", "d" }, "standard input needs an OUTPUT name: give - OUTPUT without -o" },
    { { "--snapshot", "e.png", "a.wav", "-o", "d" }, "--snapshot pictures one run: give INPUT OUTPUT without -o" },
    { { "--snapshot", "e.png", "-", "o.wav" },
      "--snapshot reads INPUT a second time: give a file, not standard input" },
    { { "--scale", "2", "i.wav", "o.wav" }, "--scale needs --snapshot PNG" },
    { { "--jobs", "2", "i.wav", "o.wav" }, "--jobs needs several inputs and -o FOLDER" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.message);
    RenderOptions options;
    std::string error;
    // The parse must fail, and the error must equal the whole message, not just contain part of
    // it.
    EXPECT_FALSE(Parse(c.arguments, options, error));
    EXPECT_EQ(error, c.message);
  }
}

} // namespace
} // namespace kit::render
