// A drawing context that paints for no window: whoever holds it steps its display ticks and reads
// the frame back (the Cairo backend's frame buffer). The headless platform layer is one; a
// context showing a window is not, since its ticks come from the window system.
#pragma once

namespace kit::ui
{

class IOffscreenFrame
{
public:
  virtual ~IOffscreenFrame() = default;

  // What a window's display tick does: collect the dirty regions, mark the controls clean and
  // paint the regions. True when anything was painted.
  virtual bool Tick() = 0;
  // A display tick whose frame nobody looks at: the controls' animations step and everything is
  // marked clean, but nothing is painted. The frame is stale from then on, until everything is
  // marked dirty and a Tick repaints it.
  virtual void TickWithoutPainting() = 0;
};

} // namespace kit::ui
