#pragma once
// What a tool may follow of a run (the headless runner, the validator, tests): the game tells
// the Engine's observer each event where it happens, and keeps no count of its own. A tool
// plugs its observer in as a module of the Engine; without one nothing is told.
#include "engine/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace cw {

class RunObserver : public EngineModule {
 public:
  virtual void CarGrabbed() {}       // a car lifted, once per hand-out of it
  virtual void CarThrown() {}        // a carried car landed off the road (it earns a sticker)
  virtual void Fall() {}             // a fall handled, before its nut is spent or the level fails
  virtual void NutSpent() {}         // a fall paid with a nut
  virtual void LevelFailed() {}      // a fall with no nut left
  virtual void LevelCompleted() {}   // a completion reported, after the progress is stored

  // The observer of the Engine that plays `c`, if any.
  static RunObserver* Of(const Component& c) { return c.scene().engine().GetModule<RunObserver>(); }
};

}  // namespace cw
