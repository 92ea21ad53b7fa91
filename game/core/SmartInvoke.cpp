/*
 * Keeps each scheduled callback as one Info shared by two lists: the frame pass counts down the
 * entries in `update`, while tags are looked up in `delegates_`. Cancelling clears only
 * `subscribed`, so the entry leaves `update` but stays in `delegates_` with its callback until
 * ResumeInvoke runs it. Firing clears both the flag and the callback, and DropFired then removes
 * the entry. Callbacks may schedule, cancel or resume others while a pass runs, and the loops are
 * built around that.
 */
#include "game/core/SmartInvoke.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/scene/Dispatch.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace cw {

namespace {

std::string TagText(const SmartInvoke::Tag& tag) { return tag ? "\"" + *tag + "\"" : std::string("(no tag)"); }

// A failing callback is reported through the one guard, naming the scheduler's object and the
// callback's tag, and the others go on.
std::string CallbackText(const SmartInvoke::Tag& tag) { return "callback " + TagText(tag); }

}  // namespace

// With 0.05 s left and steps of 0.03, the first step leaves about 0.02 and the second fires. The
// entry is stopped and emptied before the call, so a callback that resumes its own tag does not
// run again.
void SmartInvoke::Info::Release(float scaledTime, float unscaledTime) {
  time -= scaled ? scaledTime : unscaledTime;
  if (time > 0) return;
  Unsubscribe(*this);
  std::function<void()> a = std::move(action);
  action = nullptr;
  if (a) a();
}

bool SmartInvoke::TearingDown() { return Engine::Current().scene().unloading(); }

SmartInvoke* SmartInvoke::Existing() {
  SmartInvoke* s = _instance.Get();
  return s && !s->gameObject().isDestroying() ? s : nullptr;
}

SmartInvoke* SmartInvoke::instance() {
  if (SmartInvoke* s = Existing()) return s;
  Scene& scene = Engine::Current().scene();
  SmartInvoke* s = scene.FindObjectOfType<SmartInvoke>();
  if (!s) s = &scene.CreateObject("SmartInvoke")->AddComponent<SmartInvoke>();
  _instance = s;
  return s;
}

void SmartInvoke::Unsubscribe(Info& info) { info.subscribed = false; }

void SmartInvoke::Invoke(std::function<void()> action, float time, Tag tag, bool scaledTime) {
  if (!action) {
    Log::Error("SmartInvoke.Invoke " + TagText(tag) + ": no callback given; nothing is scheduled");
    return;
  }
  if (TearingDown()) return;
  auto info = std::make_shared<Info>();
  info->time = time;
  info->action = std::move(action);
  info->key = std::move(tag);
  info->scaled = scaledTime;
  info->subscribed = true;
  SmartInvoke* s = instance();
  s->delegates_.push_back(info);
  s->update.push_back(std::move(info));
}

void SmartInvoke::CancelInvoke(const Tag& tag) {
  if (TearingDown()) return;
  SmartInvoke* s = Existing();
  if (!s) return;  // nothing was scheduled in this scene
  for (auto& e : s->delegates_)
    if (e->key == tag) Unsubscribe(*e);
}

bool SmartInvoke::ResumeInvoke(const Tag& target) {
  SmartInvoke* s = Existing();
  if (!s) return false;
  // Collected first, because a callback may schedule more and so move the contents of delegates_.
  // An entry that an earlier callback already ran has no action left and is skipped.
  std::vector<std::shared_ptr<Info>> hits;
  for (auto& e : s->delegates_)
    if (e->key == target) hits.push_back(e);
  bool ran = false;
  for (auto& e : hits) {
    Unsubscribe(*e);
    std::function<void()> a = std::move(e->action);
    e->action = nullptr;
    if (!a) continue;
    ran = true;
    Dispatch(s, CallbackText(e->key), a);
  }
  // Looked up again, as a callback may have destroyed the scheduler.
  if (SmartInvoke* still = Existing()) still->DropFired();
  return ran;
}

// Both parameters are taken by value so that they live in the routine across its waits.
Routine SmartInvoke::WaitThenRun(MyPredicate p, SmallFunction<void()> a) {
  co_await WaitUntil(std::move(p));
  a();
}

void SmartInvoke::WhenTrue(MyPredicate p, SmallFunction<void()> a) {
  if (!p || !a) {
    Log::Error("SmartInvoke.WhenTrue: a condition and a callback are needed; nothing is scheduled");
    return;
  }
  if (TearingDown()) return;
  instance()->StartRoutine(WaitThenRun(std::move(p), std::move(a)));
}

void SmartInvoke::DropFired() {
  std::erase_if(delegates_, [](const std::shared_ptr<Info>& e) { return !e->subscribed && !e->action; });
}

void SmartInvoke::Update() {
  if (update.empty()) return;
  Ref<SmartInvoke> self(this);
  const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
  // Entries added during the pass sit past `n` and first count down in the next frame; entries
  // cancelled or resumed during the pass are skipped from then on.
  for (size_t i = 0, n = update.size(); i < n; ++i) {
    // Copied, not referenced: a callback that schedules can make `update` reallocate.
    std::shared_ptr<Info> e = update[i];
    if (!e->subscribed) continue;
    Dispatch(this, CallbackText(e->key), [&] { e->Release(scaled, unscaled); });
    if (!self) return;  // a callback destroyed the scheduler
  }
  std::erase_if(update, [](const std::shared_ptr<Info>& e) { return !e->subscribed; });
  DropFired();
}

void SmartInvoke::Describe(TypeBuilder<SmartInvoke>&) {}

CW_REGISTER_COMPONENT(SmartInvoke);

}  // namespace cw
