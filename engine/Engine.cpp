#include "engine/Engine.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/AppStatic.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/RecordCodec.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/time/Scheduler.h"

namespace cw {

namespace {
// Engines may nest: each keeps the one before it in previous_, which works only if they are
// destroyed in reverse order of construction.
Engine* current = nullptr;

// Steady clock, so only differences between two readings mean anything.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  previous_ = current;
  current = this;
  startWall_ = WallSeconds();
  Time::Bind(&time_);
  AppStatics::ResetAll();
  Random::InitState(config_.seed);
  Assets::Clear();
  if (config_.assetsDir.empty()) config_.assetsDir = FindAssetsDir(nullptr);
  Assets::SetRoot(config_.assetsDir);
  scheduler_ = std::make_unique<Scheduler>(time_);
  scene_ = std::make_unique<Scene>(*this, "Untitled", -1);
  Scene::SetActive(scene_.get());
}

Engine::~Engine() {
  ForEachModule([&](EngineModule& m) { m.OnSceneUnload(*scene_); });
  scene_->Unload();  // hooks of the dying objects still find it, unloading(), as the active scene
  Scene::SetActive(nullptr);
  scene_.reset();
  moduleMemoOn_ = false;
  moduleMemoCount_ = 0;
  modules_.clear();
  scheduler_.reset();
  store_.reset();
  if (!tempDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDataDir_, ec);
  }
  current = previous_;
  Time::Bind(current ? &current->time_ : nullptr);
  Scene::SetActive(current ? current->scene_.get() : nullptr);
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no running Engine");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

Store& Engine::store() {
  if (!store_) {
    std::filesystem::path dir = config_.dataDir;
    if (dir.empty()) {
      // mkdtemp overwrites the X characters in place, hence the mutable string. tempDataDir_ is
      // set only on success, so the destructor never deletes a directory the engine did not make.
      std::string tmpl = (std::filesystem::temp_directory_path() / "crumbleway-XXXXXX").string();
      if (mkdtemp(tmpl.data())) dir = tempDataDir_ = tmpl;
      else dir = std::filesystem::temp_directory_path();
    }
    dataDir_ = dir;
    store_ = std::make_unique<Store>(dir, [](std::string_view m) { Log::Warn(m); });
  }
  return *store_;
}

const std::filesystem::path& Engine::dataDir() {
  // dataDir_ is filled in when the store is opened, so this forces that first.
  store();
  return dataDir_;
}

void Engine::AddModule(std::unique_ptr<EngineModule> module) {
  modules_.push_back(std::move(module));
  moduleMemoCount_ = 0;  // a look-up that found nothing may find this one now
}

bool Engine::LoadSceneList(std::string* error) {
  struct SceneList {
    std::vector<std::string> scenes;
    static void Describe(TypeBuilder<SceneList>& d) { d.Field("scenes", &SceneList::scenes); }
  };
  auto list = Assets::TryLoad<SceneList>("scenes.json", error);
  if (!list) return false;
  sceneList_ = list->scenes;
  return true;
}

void Engine::LoadScene(int buildIndex) {
  // Within a frame only the last request counts, and a bad index is reported when the load is
  // carried out, not here.
  if (inFrame_)
    pendingLoad_ = buildIndex;
  else
    LoadSceneNow(buildIndex);
}

bool Engine::LoadSceneNow(int buildIndex, std::string* error) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneList_.size())) {
    std::string e = "no scene with build index " + std::to_string(buildIndex);
    Log::Error(e);
    if (error) *error = e;
    return false;
  }
  const std::string& path = sceneList_[static_cast<size_t>(buildIndex)];
  double start = WallSeconds();
  std::string err;
  auto asset = Assets::TryLoad<const Template>(path, &err);
  if (!asset) {
    Log::Error(err);
    if (error) *error = err;
    return false;
  }
  if (inFrame_ && !loadingNow_) {  // never under the feet of the hooks that are running
    pendingLoad_ = buildIndex;
    return true;
  }
  ForEachModule([&](EngineModule& m) { m.OnSceneUnload(*scene_); });
  scene_->Unload();
  Scene::SetActive(nullptr);
  scene_.reset();
  scheduler_->Clear();
  std::string name = std::filesystem::path(path).stem().string();
  scene_ = std::make_unique<Scene>(*this, name, buildIndex);
  Scene::SetActive(scene_.get());
  time_.sceneLoadTime = time_.time;
  asset->InstantiateScene(*scene_);
  ForEachModule([&](EngineModule& m) { m.OnSceneLoaded(*scene_); });
  ++scenesLoaded_;
  loadStartedAt_ = start;
  loadedDuringFrame_ = inFrame_;
  // A scene is started as part of its load, before its first frame, whether it was loaded during a
  // frame (step 7 starts it) or between frames, as the first scene is.
  if (!inFrame_) {
    inFrame_ = true;  // a load that a Start hook asks for waits for the next frame
    scene_->RunPendingStarts();
    inFrame_ = false;
    Started();
  }
  return true;
}

// A scene's start has built and settled what it holds: the block pool is topped up now, so that
// new peaks in play (one more contact, an array doubled, a routine of a new size) find room.
void Engine::Started() {
  ForEachModule([&](EngineModule& m) { m.OnSceneStarted(*scene_); });
  BlockPool::TopUp();
}

void Engine::NewScene(std::string name) {
  ForEachModule([&](EngineModule& m) { m.OnSceneUnload(*scene_); });
  scene_->Unload();
  Scene::SetActive(nullptr);
  scene_.reset();
  scheduler_->Clear();
  scene_ = std::make_unique<Scene>(*this, std::move(name), -1);
  Scene::SetActive(scene_.get());
  time_.sceneLoadTime = time_.time;
}

void Engine::Frame() {
  double now = WallSeconds();
  float dt = config_.frameTime;
  // The first frame has no earlier reading to subtract, so it uses the configured frame time.
  if (!config_.deterministic && lastWall_ >= 0) dt = static_cast<float>(now - lastWall_);
  lastWall_ = now;
  Frame(dt);
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

// The frame order, in one place.
void Engine::Frame(float realDelta) {
  TimeState& t = time_;
  t.unscaledDeltaTime = std::min(std::max(realDelta, 0.0f), t.maximumDeltaTime);
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += t.unscaledDeltaTime;
  t.realtime = config_.deterministic ? t.realtime + t.unscaledDeltaTime : WallSeconds() - startWall_;
  ++t.frameCount;
  inFrame_ = true;

  // 1. Input: "pressed this frame" state, then pointer events.
  ForEachModule([&](EngineModule& m) { m.BeginFrame(); });
  // 2. Start hooks of everything created since the last frame, until none is pending.
  scene_->RunPendingStarts();
  // 3. Physics steps at fixed game time; the clamp above bounds their number.
  while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    scene_->RunPendingStarts();  // created in an earlier step: Start before its first step
    scene_->RunFixedUpdate();
    ForEachModule([&](EngineModule& m) { m.FixedStep(t.fixedDeltaTime); });
    t.inFixedStep = false;
  }
  // 4. Per-frame hooks.
  scene_->RunPendingStarts();
  scene_->RunUpdate();
  // 5. Routines, delayed calls, real-time waits.
  scheduler_->Tick();
  // 6. After all updates.
  scene_->RunLateUpdate();
  ForEachModule([&](EngineModule& m) { m.AfterUpdates(); });
  // 7. Deferred destruction, a requested scene load, persisted values.
  scene_->ProcessDestroyQueue();
  const bool loaded = pendingLoad_ >= 0;
  if (loaded) {
    int index = pendingLoad_;
    pendingLoad_ = -1;
    loadingNow_ = true;
    LoadSceneNow(index);
    loadingNow_ = false;
  }
  // Nothing is drawn before it has started: a scene loaded just now (or an object
  // made after the per-frame hooks) gets its Start hooks here, not next frame.
  scene_->RunPendingStarts();
  if (loaded) Started();
  if (store_) store_->Flush();
  // 8. Culling and drawing.
  ForEachModule([&](EngineModule& m) { m.Render(); });
  inFrame_ = false;

  if (loadStartedAt_ >= 0) {
    if (loadedDuringFrame_) {
      loadedDuringFrame_ = false;  // its first frame is the next one
    } else {
      lastLoadMs_ = (WallSeconds() - loadStartedAt_) * 1000.0;
      loadStartedAt_ = -1;
    }
  }
}

// Looks for a directory holding scenes.json, upwards from the executable and then in the working
// directory. For /p/build/app it tries /p/build/assets, /p/assets and /assets. The built-in
// default is returned unchecked. argv0 matters only if the /proc link cannot be read, and may be
// null.
std::filesystem::path FindAssetsDir(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  auto ok = [](const fs::path& p) {
    std::error_code e;
    return fs::is_regular_file(p / "scenes.json", e);
  };
  if (!exe.empty())
    for (fs::path d = exe.parent_path(); !d.empty(); d = d.parent_path()) {
      if (ok(d / "assets")) return d / "assets";
      // The root is its own parent, so without this the loop would never end.
      if (d == d.root_path()) break;
    }
  if (ok(fs::current_path(ec) / "assets")) return fs::current_path(ec) / "assets";
  return CW_DEFAULT_ASSETS_DIR;
}

// Unset, empty or relative XDG_DATA_HOME values are passed over in favour of HOME, then of the
// temporary directory. The path is only put together here, not created.
std::filesystem::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "crumbleway";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local/share/crumbleway";
  return std::filesystem::temp_directory_path() / "crumbleway";
}

}  // namespace cw
