#include "tools/render/plugin_render.h"

#include "tools/render/render_session.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kit::render
{

namespace
{

// Stretches in flight between the two threads: one being read, one dithered, one written, one
// spare, so that neither thread waits on the other while both have work.
constexpr std::int64_t kStretches = 4;
// Frames per stretch: enough that handing one over costs nothing against its work.
constexpr std::int64_t kStretchFrames = 16384;

// Frames of the input with the plug-in's output for them, one array per channel.
struct Stretch
{
  Stretch(int channels, std::int64_t capacity)
      : interleaved(std::size_t(capacity) * std::size_t(channels))
      , input(std::size_t(channels), std::vector<double>(std::size_t(capacity)))
      , output(std::size_t(channels), std::vector<double>(std::size_t(capacity)))
  {
    for (int c = 0; c < channels; ++c)
    {
      inputs.push_back(input[std::size_t(c)].data());
      outputs.push_back(output[std::size_t(c)].data());
    }
  }

  std::vector<double> interleaved; // as read
  std::vector<std::vector<double>> input;
  std::vector<std::vector<double>> output;
  std::vector<double*> inputs;
  std::vector<double*> outputs;
  std::int64_t frames = 0;
};

// The hand-over between the thread that hosts the plug-in and the one that reads and writes:
// stretch n goes through reading, dithering and sinking in turn, in stretch n % kStretches.
class Pipeline
{
public:
  Pipeline(AudioSource& audio, const BlockSink& take, std::int64_t capacity)
      : source(audio)
      , sink(take)
  {
    for (std::int64_t i = 0; i < kStretches; ++i) stretches.emplace_back(audio.Channels(), capacity);
  }

  // The second thread: reads ahead while the plug-in has little left, otherwise sinks.
  void ReadAndSink()
  {
    std::unique_lock lock(mutex);
    for (;;)
    {
      changed.wait(lock, [&] { return stopped || sunk < dithered || CanRead() || (ended && sunk == read); });
      if (stopped || (ended && sunk == read)) return;
      const bool sinkNow = sunk < dithered && (!CanRead() || read - dithered >= 2);
      Stretch& stretch = stretches[std::size_t((sinkNow ? sunk : read) % kStretches)];
      lock.unlock();
      std::string reason;
      const bool ok =
          sinkNow ? sink(stretch.inputs.data(), stretch.outputs.data(), stretch.frames, reason) : Fill(stretch, reason);
      lock.lock();
      if (!ok)
      {
        Stop(reason);
        return;
      }
      if (sinkNow)
        ++sunk;
      else if (stretch.frames > 0)
        ++read;
      ended = ended || (!sinkNow && stretch.frames < std::int64_t(stretch.input[0].size()));
      changed.notify_all();
    }
  }

  // The plug-in's thread: the next stretch read, null once everything is dithered or the run
  // stopped.
  Stretch* NextToDither()
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopped || dithered < read || (ended && dithered == read); });
    if (stopped || dithered == read) return nullptr;
    return &stretches[std::size_t(dithered % kStretches)];
  }
  void Dithered()
  {
    const std::lock_guard lock(mutex);
    ++dithered;
    changed.notify_all();
  }

  // Either thread: ends the run with reason, the first one given standing.
  void Stop(const std::string& reason)
  {
    if (!stopped) failure = reason;
    stopped = true;
    changed.notify_all();
  }
  void StopFromPlugin(const std::string& reason)
  {
    const std::lock_guard lock(mutex);
    Stop(reason);
  }
  [[nodiscard]] bool Stopped(std::string& reason)
  {
    const std::lock_guard lock(mutex);
    if (stopped) reason = failure;
    return stopped;
  }

private:
  [[nodiscard]] bool CanRead() const { return !ended && read < sunk + kStretches; }

  // Reads until the stretch is full or the input ends, so that the plug-in's blocks fall on
  // the same frames however the input arrives.
  bool Fill(Stretch& stretch, std::string& reason)
  {
    const int channels = source.Channels();
    const auto capacity = std::int64_t(stretch.input[0].size());
    std::int64_t frames = 0;
    while (frames < capacity)
    {
      const std::int64_t count = source.Read(stretch.interleaved.data() + frames * channels, capacity - frames);
      if (count < 0)
      {
        reason = "cannot read the input after frame " + std::to_string(framesRead + frames);
        return false;
      }
      if (count == 0) break;
      frames += count;
    }
    for (int c = 0; c < channels; ++c)
    {
      double* into = stretch.inputs[std::size_t(c)];
      const double* from = stretch.interleaved.data() + c;
      for (std::int64_t f = 0; f < frames; ++f) into[f] = from[f * channels];
    }
    stretch.frames = frames;
    framesRead += frames;
    return true;
  }

  AudioSource& source;
  const BlockSink& sink;
  std::vector<Stretch> stretches;
  std::int64_t framesRead = 0; // touched by the second thread only

  std::mutex mutex; // guards everything below
  std::condition_variable changed;
  std::int64_t read = 0;     // stretches read
  std::int64_t dithered = 0; // stretches the plug-in has done
  std::int64_t sunk = 0;     // stretches the sink has taken
  bool ended = false;        // the input has no more frames
  bool stopped = false;
  std::string failure;
};

} // namespace

bool RenderThroughPlugin(const std::string& pluginPath, const RenderOptions& options, AudioSource& source,
                         const BlockSink& sink, std::string& error)
{
  std::unique_ptr<RenderSession> session =
      RenderSession::Start(host::PluginLibrary::Load(pluginPath, error), options, source, error);
  if (!session) return false;

  const auto block = std::int64_t(options.blockFrames);
  // Whole blocks per stretch, so that every block but the last is full.
  const std::int64_t capacity = block * std::max<std::int64_t>(1, kStretchFrames / block);
  Pipeline pipeline(source, sink, capacity);
  std::thread second([&pipeline] { pipeline.ReadAndSink(); });

  // The main thread's idle about every 20 ms of audio, as a host's timer would come.
  const auto idleEvery = std::max<std::int64_t>(1, std::llround(source.SampleRate() * 0.02));
  std::int64_t sinceIdle = 0;
  std::int64_t done = 0;
  std::vector<double*> in(std::size_t(source.Channels()));
  std::vector<double*> out(std::size_t(source.Channels()));
  while (Stretch* stretch = pipeline.NextToDither())
  {
    std::string reason;
    bool ok = true;
    for (std::int64_t first = 0; ok && first < stretch->frames; first += block)
    {
      const std::int64_t count = std::min(block, stretch->frames - first);
      for (std::size_t c = 0; c < in.size(); ++c)
      {
        in[c] = stretch->inputs[c] + first;
        out[c] = stretch->outputs[c] + first;
      }
      ok = session->ProcessChannels(in.data(), out.data(), count, done, reason);
      done += count;
      sinceIdle += count;
      if (sinceIdle >= idleEvery)
      {
        session->Idle();
        sinceIdle = 0;
      }
    }
    if (!ok)
    {
      pipeline.StopFromPlugin(reason);
      break;
    }
    pipeline.Dithered();
  }
  second.join();
  return !pipeline.Stopped(error);
}

} // namespace kit::render
