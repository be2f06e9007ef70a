// Runs audio through the real plug-in as a host would: settings flushed before activation,
// 64-bit blocks on a processing plug-in, main-thread idle between blocks. Two threads share the
// work so that reading, dithering and writing overlap: the calling thread hosts the plug-in and
// only dithers, since its recursion sets the pace; a second one reads the source ahead (from
// before the plug-in is loaded), measures what was dithered and hands it to the sink. When the
// plug-in waits for input, the calling thread reads itself.
#pragma once

#include "tools/render/audio_source.h"
#include "tools/render/render_options.h"

#include <functional>
#include <string>

namespace kit::render
{

// Sees each rendered stretch in order on the second thread, just before the sink takes it: the
// input and output of frames frames, one array per channel.
using BlockMeasure = std::function<void(const double* const* input, const double* const* output, std::int64_t frames)>;

// Takes each rendered stretch in order, after measure has seen it, on the second thread: the
// output of frames frames, one array per channel. False with a reason stops the run.
using BlockSink = std::function<bool(const double* const* output, std::int64_t frames, std::string& error)>;

// Dithers everything source holds, in blocks of options.blockFrames, through measure into sink.
// False with a one-line reason when the plug-in cannot be loaded, refuses the seed or the
// sample rate, fails a block, the source cannot be read, or the sink stops.
[[nodiscard]] bool RenderThroughPlugin(const std::string& pluginPath, const RenderOptions& options, AudioSource& source,
                                       const BlockMeasure& measure, const BlockSink& sink, std::string& error);

} // namespace kit::render
