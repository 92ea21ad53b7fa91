#include "game/level/Hint.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/core/SimpleAction.h"
#include "game/core/SmartInvoke.h"

namespace cw {

namespace {
std::string MarkKey(size_t i) { return "showedHints" + std::to_string(i); }
}  // namespace

void Hint::Awake() {
  instance = this;
  Store& store = scene().engine().store();
  showedHints_.assign(hints.size(), false);
  queued_.reserve(hints.size());  // at most one waiting request per hint
  for (size_t i = 0; i < hints.size(); ++i) showedHints_[i] = store.GetInt(MarkKey(i), 0) != 0;
}

void Hint::OnDestroy() {
  Store& store = scene().engine().store();
  for (size_t i = 0; i < showedHints_.size(); ++i) store.SetInt(MarkKey(i), showedHints_[i] ? 1 : 0);
}

void Hint::Update() {
  if (Input::GetKeyDown(Key::Space)) ShowHint(0);
}

int Hint::Reduce(int idx) const {
  if (hints.empty()) return -1;
  if (idx < 0) {
    Log::Warn("hint number " + std::to_string(idx) + " is negative: nothing is shown");
    return -1;
  }
  // Numbers past the end wrap around: with 3 hints, 4 means hint 1.
  return idx % static_cast<int>(hints.size());
}

void Hint::ShowHint(int idx) {
  Hint* h = instance.Get();
  if (!h || h->hints.empty()) return;
  if (h->showingNow_) {
    // One waiting request per hint: a car selected again and again asks only once.
    int n = h->Reduce(idx);
    if (n < 0 || std::find(h->queued_.begin(), h->queued_.end(), n) != h->queued_.end()) return;
    h->queued_.push_back(n);
    SmartInvoke::WhenTrue([] { Hint* c = instance.Get(); return !c || !c->showingNow_; },
                          [idx, n] {
                            Hint* c = instance.Get();
                            if (!c) return;
                            std::erase(c->queued_, n);
                            ShowHint(idx);
                          });
    return;
  }
  int n = h->Reduce(idx);
  if (n < 0 || h->showedHints_[static_cast<size_t>(n)]) return;
  const Template* piece = h->hints[static_cast<size_t>(n)].get();
  if (!piece) return;
  h->showedHints_[static_cast<size_t>(n)] = true;
  h->showingNow_ = true;
  GameObject* root = h->TakeReady(static_cast<size_t>(n));
  if (!root) root = h->Build(*piece);
  SimpleAction* action = root ? root->GetComponent<SimpleAction>() : nullptr;
  if (!action) {
    // It could never say it is done; the queue must not wait for it.
    Log::Error("hint piece " + piece->path() + " has no SimpleAction on its root: it cannot report that it is done");
    h->showingNow_ = false;
  }
}

// Pieces not shown yet are built with the scene, switched off, so that showing one in play only
// switches it on. One shown again after its mark was cleared is built when it shows.
void Hint::Start() {
  ready_.assign(hints.size(), {});
  for (size_t i = 0; i < hints.size(); ++i)
    if (!showedHints_[i] && hints[i]) ready_[i].root = Build(*hints[i], &ready_[i]);
}

GameObject* Hint::TakeReady(size_t n) {
  if (n >= ready_.size()) return nullptr;
  GameObject* root = ready_[n].root.Get();
  ready_[n].root = nullptr;
  if (root) root->SetActive(ready_[n].active);
  return root;
}

GameObject* Hint::Build(const Template& piece, Ready* ahead) {
  Scene& s = scene();
  std::vector<GameObject*> roots = piece.Build(s, &transform());  // a template has one root
  if (roots.empty()) return nullptr;
  if (ahead) {
    ahead->active = roots.front()->activeSelf();
    roots.front()->SetActive(false);  // still being built: no hooks run
  }
  s.FinishBuild(roots);
  // Its end is told to PrepareToNext.
  if (SimpleAction* action = roots.front()->GetComponent<SimpleAction>()) action->events.Add(this, &Hint::PrepareToNext);
  return roots.front();
}

void Hint::PrepareToNext(int) { showingNow_ = false; }

void Hint::ClearHint(int idx) {
  Hint* h = instance.Get();
  if (!h) return;
  int n = h->Reduce(idx);
  if (n >= 0) h->showedHints_[static_cast<size_t>(n)] = false;
}

void Hint::LockHint(int idx) {
  Hint* h = instance.Get();
  if (!h) return;
  int n = h->Reduce(idx);
  if (n >= 0) h->showedHints_[static_cast<size_t>(n)] = true;
}

void Hint::ClearAllHints() {
  if (Hint* h = instance.Get()) std::fill(h->showedHints_.begin(), h->showedHints_.end(), false);
}

void Hint::Describe(TypeBuilder<Hint>& d) {
  d.Field("hints", &Hint::hints);
  d.Op("ShowHint", &Hint::ShowHintOp).Op("ClearHint", &Hint::ClearHintOp).Op("LockHint", &Hint::LockHintOp);
  d.Op("ClearAllHints", &Hint::ClearAllHintsOp);
}

CW_REGISTER_COMPONENT(Hint);

}  // namespace cw
