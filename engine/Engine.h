#pragma once
// The running application: the active scene, the clocks, the scheduler, the store,
// the modules (input, physics, rendering, interface) and the frame loop.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/time/Time.h"

namespace cw {

class Scene;
class Scheduler;
class Store;

// A facility plugged into the frame loop. Each method is called at one fixed point
// of Engine::Frame, modules in the order they were added.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void BeginFrame() {}            // step 1: read input, deliver pointer events
  virtual void FixedStep(float /*dt*/) {}  // step 3: after the FixedUpdate hooks (the world step)
  virtual void AfterUpdates() {}          // step 6: after the LateUpdate hooks
  virtual void Render() {}                // step 8: culling, then drawing
  virtual void OnSceneUnload(Scene&) {}   // before the objects of a scene are destroyed
  virtual void OnSceneLoaded(Scene&) {}   // after a scene's objects are created
  virtual void OnSceneStarted(Scene&) {}  // after a scene loaded just now has run its Start hooks
};

struct EngineConfig {
  std::filesystem::path assetsDir;  // empty: found from the executable's place
  std::filesystem::path dataDir;    // empty: a fresh temporary folder (tests)
  bool deterministic = false;       // drive the loop with frameTime, and the real clock with it
  float frameTime = 1.0f / 60.0f;
  uint32_t seed = 0;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  const EngineConfig& config() const { return config_; }
  Scene& scene() { return *scene_; }
  Scheduler& scheduler() { return *scheduler_; }
  Store& store();
  // The folder saves and reports go to (a temporary one when none was configured).
  const std::filesystem::path& dataDir();
  TimeState& time() { return time_; }

  void AddModule(std::unique_ptr<EngineModule> module);
  // The first module that is an M, or null; the answer is remembered until a module is added,
  // as systems ask for theirs every frame and a failed dynamic_cast compares type names.
  template <class M>
  M* GetModule() const {
    const std::type_info& type = typeid(M);
    for (size_t i = 0; i < moduleMemoCount_; ++i)
      if (*moduleMemo_[i].type == type) return static_cast<M*>(moduleMemo_[i].module);
    M* found = nullptr;
    for (auto& m : modules_)
      if ((found = dynamic_cast<M*>(m.get()))) break;
    if (moduleMemoOn_ && moduleMemoCount_ < moduleMemo_.size()) moduleMemo_[moduleMemoCount_++] = {&type, found};
    return found;
  }

  // The scene list: build index -> scene file (relative to the assets folder).
  void SetSceneList(std::vector<std::string> scenes) { sceneList_ = std::move(scenes); }
  // Reads "scenes.json" ({"scenes": [...]}) from the assets folder; false and an error on failure.
  bool LoadSceneList(std::string* error);
  const std::vector<std::string>& sceneList() const { return sceneList_; }
  // Replaces the current scene at the end of this frame (at once outside a frame).
  void LoadScene(int buildIndex);
  // Replaces it now (inside a frame: at its end); on a data error the old scene is
  // kept and false returned.
  bool LoadSceneNow(int buildIndex, std::string* error = nullptr);
  // Replaces the scene with an empty one named `name`.
  void NewScene(std::string name = "Untitled");
  int scenesLoaded() const { return scenesLoaded_; }
  // Milliseconds from the start of the last scene load to the end of its first frame.
  double lastLoadMs() const { return lastLoadMs_; }

  // One frame. Without an argument: the configured frame time when deterministic,
  // else the wall time since the previous frame.
  void Frame();
  void Frame(float realDeltaSeconds);
  void RunFrames(int count);
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  void Started();  // a scene loaded just now has run its Start hooks
  // By index: a module may add another (made on first use) while the loop runs.
  template <class F>
  void ForEachModule(F&& f) {
    for (size_t i = 0; i < modules_.size(); ++i) f(*modules_[i]);
  }

  EngineConfig config_;
  TimeState time_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  struct ModuleMemo {
    const std::type_info* type;
    void* module;  // the M* found (possibly a cross-cast), or null
  };
  mutable std::array<ModuleMemo, 24> moduleMemo_{};
  mutable size_t moduleMemoCount_ = 0;
  bool moduleMemoOn_ = true;  // off while the modules are destroyed
  std::vector<std::string> sceneList_;
  std::filesystem::path tempDataDir_;
  std::filesystem::path dataDir_;
  int pendingLoad_ = -1;
  int scenesLoaded_ = 0;
  bool inFrame_ = false;
  bool loadedDuringFrame_ = false;
  bool loadingNow_ = false;
  double startWall_ = 0;
  bool quitRequested_ = false;
  double loadStartedAt_ = -1;
  double lastLoadMs_ = 0;
  double lastWall_ = -1;
  Engine* previous_ = nullptr;
};

// Finds the assets folder: next to or above the executable, then
// the working folder, then the source tree the program was built from.
std::filesystem::path FindAssetsDir(const char* argv0);
// $XDG_DATA_HOME/crumbleway, else ~/.local/share/crumbleway.
std::filesystem::path DefaultDataDir();

}  // namespace cw
