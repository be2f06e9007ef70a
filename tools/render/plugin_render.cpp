#include "tools/render/plugin_render.h"

#include "tools/render/render_session.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kit::render
{

namespace
{

// Stretches in flight between the two threads: enough that the plug-in's thread finds work of
// its own while the other thread is kept from running in the middle of a read or a write.
constexpr std::int64_t kStretches = 8;
// Frames per stretch: enough that handing one over costs nothing against its work, few enough
// that the stretches in flight take about 2 MB for stereo.
constexpr std::int64_t kStretchFrames = 8192;
// Dithered stretches the second thread lets gather before it wakes to sink them.
constexpr std::int64_t kSinkBatch = kStretches / 2;

// Frames of the input with the plug-in's output for them, one array per channel. The arrays are
// left uninitialised: every frame is written before it is read, and pages a short input never
// reaches are never touched.
struct Stretch
{
  Stretch(int channels, std::int64_t frameCapacity)
      : capacity(frameCapacity)
  {
    for (int c = 0; c < channels; ++c)
    {
      input.push_back(std::make_unique_for_overwrite<double[]>(std::size_t(capacity)));
      output.push_back(std::make_unique_for_overwrite<double[]>(std::size_t(capacity)));
      inputs.push_back(input.back().get());
      outputs.push_back(output.back().get());
    }
  }

  std::int64_t capacity;
  std::vector<std::unique_ptr<double[]>> input;
  std::vector<std::unique_ptr<double[]>> output;
  std::vector<double*> inputs;
  std::vector<double*> outputs;
  std::int64_t frames = 0;
};

// The hand-over between the thread that hosts the plug-in and the one that reads and writes:
// stretch n goes through reading, dithering and sinking in turn, in stretch n % kStretches.
// Reading goes in order, one thread at a time: the second thread reads ahead whenever a stretch
// is free, and the plug-in's thread reads only when it has nothing left to dither. Dithering
// runs only on the plug-in's thread; measuring and sinking only on the other, so that the
// plug-in's thread, which sets the pace, does nothing but dither once the reading is ahead.
class Pipeline
{
public:
  // Dithers one stretch on the plug-in's thread; false with a reason stops the run.
  using Dither = std::function<bool(Stretch& stretch, std::string& error)>;

  Pipeline(AudioSource& audio, const BlockMeasure& see, const BlockSink& take, std::int64_t capacity)
      : source(audio)
      , measure(see)
      , sink(take)
  {
    for (std::int64_t i = 0; i < kStretches; ++i) stretches.emplace_back(audio.Channels(), capacity);
    readInto.resize(std::size_t(audio.Channels()));
    interleaved = std::make_unique_for_overwrite<double[]>(std::size_t(capacity) * std::size_t(audio.Channels()));
  }

  // Runs on each thread until every stretch is sunk or the run stopped; dither is null on the
  // second thread.
  void Work(const Dither* dither)
  {
    std::unique_lock lock(mutex);
    for (;;)
    {
      if (dither)
        forPlugin.wait(lock, [&] { return PluginHasWork(); });
      else
        forSecond.wait(lock, [&] { return SecondHasWork(); });
      if (stopped || Done()) return;
      // The plug-in's thread dithers whatever is read and reads when nothing is; the other
      // thread sinks everything dithered, then reads into every stretch that frees.
      const Task task = dither ? (dithered < read ? Task::kDither : Task::kRead) : (CanSink() ? Task::kSink : Task::kRead);
      const std::int64_t index = task == Task::kRead ? read : task == Task::kDither ? dithered : sunk;
      Stretch& stretch = stretches[std::size_t(index % kStretches)];
      if (task == Task::kRead) reading = true;
      if (task == Task::kSink) sinking = true;
      lock.unlock();
      std::string reason;
      bool ok = true;
      if (task == Task::kRead)
        ok = Fill(stretch, reason);
      else if (task == Task::kDither)
        ok = (*dither)(stretch, reason);
      else
      {
        measure(stretch.inputs.data(), stretch.outputs.data(), stretch.frames);
        ok = sink(stretch.outputs.data(), stretch.frames, reason);
      }
      lock.lock();
      if (!ok) Stop(reason);
      if (task == Task::kRead)
      {
        reading = false;
        read += ok && stretch.frames > 0 ? 1 : 0;
        ended = ended || stretch.frames < stretch.capacity;
      }
      else if (task == Task::kSink)
      {
        sinking = false;
        sunk += ok ? 1 : 0;
      }
      else
        dithered += ok ? 1 : 0;
      // Only a thread that now has work is woken: each wake-up costs the plug-in's thread a
      // system call.
      if (PluginHasWork()) forPlugin.notify_one();
      if (SecondHasWork()) forSecond.notify_one();
    }
  }

  // Ends the run on both threads; reason stands unless a failure came first.
  void Cancel(const std::string& reason)
  {
    const std::lock_guard lock(mutex);
    Stop(reason);
    forPlugin.notify_one();
    forSecond.notify_one();
  }

  // After the run: true, with the reason, when it was stopped.
  [[nodiscard]] bool Stopped(std::string& reason)
  {
    const std::lock_guard lock(mutex);
    if (stopped) reason = failure;
    return stopped;
  }

private:
  enum class Task
  {
    kRead,
    kDither,
    kSink
  };

  // Under the lock, as everything below.
  [[nodiscard]] bool CanRead() const { return !ended && !reading && read < sunk + kStretches; }
  [[nodiscard]] bool CanSink() const { return !sinking && sunk < dithered; }
  [[nodiscard]] bool Done() const { return ended && sunk == read && !sinking; }
  [[nodiscard]] bool PluginHasWork() const { return stopped || Done() || dithered < read || CanRead(); }
  // The second thread wakes when a few stretches are dithered, or at once when the plug-in has
  // caught up with the reading, so that it sleeps through the dithering of several.
  [[nodiscard]] bool SecondHasWork() const
  {
    return stopped || Done() || CanRead() || (CanSink() && (dithered - sunk >= kSinkBatch || dithered == read));
  }
  void Stop(const std::string& reason)
  {
    if (!stopped) failure = reason;
    stopped = true;
  }

  // Reads until the stretch is full or the input ends, so that the plug-in's blocks fall on
  // the same frames however the input arrives.
  bool Fill(Stretch& stretch, std::string& reason)
  {
    const int channels = source.Channels();
    std::int64_t frames = 0;
    while (frames < stretch.capacity)
    {
      for (int c = 0; c < channels; ++c) readInto[std::size_t(c)] = stretch.inputs[std::size_t(c)] + frames;
      const std::int64_t count = source.ReadChannels(readInto.data(), interleaved.get(), stretch.capacity - frames);
      if (count < 0)
      {
        reason = "cannot read the input after frame " + std::to_string(framesRead + frames);
        return false;
      }
      if (count == 0) break;
      frames += count;
    }
    stretch.frames = frames;
    framesRead += frames;
    return true;
  }

  AudioSource& source;
  const BlockMeasure& measure;
  const BlockSink& sink;
  std::vector<Stretch> stretches;
  // Touched only by the thread that reads.
  std::int64_t framesRead = 0;
  std::vector<double*> readInto;         // where the next read puts each channel's frames
  std::unique_ptr<double[]> interleaved; // a read's frames on their way into the stretch

  std::mutex mutex; // guards everything below
  std::condition_variable forPlugin; // what the plug-in's thread waits on
  std::condition_variable forSecond; // what the second thread waits on
  std::int64_t read = 0;     // stretches read
  std::int64_t dithered = 0; // stretches the plug-in has done
  std::int64_t sunk = 0;     // stretches the sink has taken
  bool reading = false;      // a thread is reading the next stretch
  bool sinking = false;      // a thread is sinking the next stretch
  bool ended = false;        // the input has no more frames
  bool stopped = false;
  std::string failure;
};

} // namespace

bool RenderThroughPlugin(const std::string& pluginPath, const RenderOptions& options, AudioSource& source,
                         const BlockMeasure& measure, const BlockSink& sink, std::string& error)
{
  const auto block = std::int64_t(options.blockFrames);
  // Whole blocks per stretch, so that every block but the last is full.
  const std::int64_t capacity = block * std::max<std::int64_t>(1, kStretchFrames / block);
  Pipeline pipeline(source, measure, sink, capacity);
  // The input is read ahead while the plug-in loads and makes its designs.
  std::thread second([&pipeline] { pipeline.Work(nullptr); });
  std::unique_ptr<RenderSession> session =
      RenderSession::Start(host::PluginLibrary::Load(pluginPath, error), options, source, error);
  if (!session)
  {
    pipeline.Cancel(error);
    second.join();
    return false;
  }

  // The main thread's idle about every 20 ms of audio, as a host's timer would come.
  const auto idleEvery = std::max<std::int64_t>(1, std::llround(source.SampleRate() * 0.02));
  std::int64_t sinceIdle = 0;
  std::int64_t done = 0;
  std::vector<double*> in(std::size_t(source.Channels()));
  std::vector<double*> out(std::size_t(source.Channels()));
  const Pipeline::Dither dither = [&](Stretch& stretch, std::string& reason)
  {
    for (std::int64_t first = 0; first < stretch.frames; first += block)
    {
      const std::int64_t count = std::min(block, stretch.frames - first);
      for (std::size_t c = 0; c < in.size(); ++c)
      {
        in[c] = stretch.inputs[c] + first;
        out[c] = stretch.outputs[c] + first;
      }
      if (!session->ProcessChannels(in.data(), out.data(), count, done, reason)) return false;
      done += count;
      sinceIdle += count;
      if (sinceIdle >= idleEvery)
      {
        session->Idle();
        sinceIdle = 0;
      }
    }
    return true;
  };
  pipeline.Work(&dither);
  second.join();
  return !pipeline.Stopped(error);
}

} // namespace kit::render
