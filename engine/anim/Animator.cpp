/*
 * Runs a controller's state machine and poses the object from the current state's clip. Update
 * goes through a frame in a fixed order: triggered transitions, the clock, the events passed,
 * transitions at the end, then Sample. Reset sizes the parameter arrays and Enter sets the state,
 * its clock and its targets, so the indices used elsewhere are valid only for the controller in
 * `playing_`. As `controller` is a public field, the setters, Play and Update compare the two
 * first and call Reset when they differ.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace cw {

namespace {
// Guards against controllers whose states end at once and lead into each other.
constexpr int kMaxTransitionsPerFrame = 8;
}  // namespace

// Returns -1 when the name is unknown or the parameter has the other type, and the setters then do
// nothing. A missing controller gives -1 without a warning.
int Animator::Parameter(std::string_view name, bool trigger) const {
  if (!controller) return -1;
  const int i = controller->FindParameter(name);
  const auto want = trigger ? AnimatorParameterType::Trigger : AnimatorParameterType::Float;
  if (i < 0 || controller->parameters[static_cast<size_t>(i)].type != want) {
    Log::Warn("animator on \"" + gameObject().name() + "\": no " + (trigger ? "trigger" : "float") + " parameter \"" +
              std::string(name) + "\"");
    return -1;
  }
  return i;
}

void Animator::SetTrigger(std::string_view name) {
  // Has to come before the lookup: Reset fits triggers_ to the new controller's parameters and
  // would wipe a trigger set earlier.
  if (playing_ != controller.get()) Reset();
  if (int i = Parameter(name, true); i >= 0) triggers_[static_cast<size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (playing_ != controller.get()) Reset();
  if (int i = Parameter(name, true); i >= 0) triggers_[static_cast<size_t>(i)] = false;
}

bool Animator::GetTrigger(std::string_view name) const {
  // Until Reset has run for this controller its indices need not fit triggers_, so the answer is
  // false. The getters do not warn about unknown names.
  const int i = controller && playing_ == controller.get() ? controller->FindParameter(name) : -1;
  return i >= 0 && triggers_[static_cast<size_t>(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
  if (playing_ != controller.get()) Reset();
  if (int i = Parameter(name, false); i >= 0) floats_[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = controller && playing_ == controller.get() ? controller->FindParameter(name) : -1;
  return i >= 0 ? floats_[static_cast<size_t>(i)] : 0.0f;
}

void Animator::Play(std::string_view state) {
  if (playing_ != controller.get()) Reset();
  if (!controller) return;
  const int s = controller->FindState(state);
  if (s < 0) {
    Log::Warn("animator on \"" + gameObject().name() + "\": no state \"" + std::string(state) + "\"");
    return;
  }
  // The state already playing may be named too; Enter then starts it over.
  Enter(s);
}

std::string_view Animator::currentState() const {
  if (!controller || playing_ != controller.get() || state_ < 0) return {};
  return controller->states[static_cast<size_t>(state_)].name;
}

void Animator::Reset() {
  playing_ = controller.get();
  state_ = -1;
  floats_.clear();
  triggers_.clear();
  if (!controller) return;
  // Both arrays get a slot for every parameter, whatever its type, so one index serves both: with
  // "speed" then "play", the trigger "play" is triggers_[1] and floats_[1] is just filler.
  for (auto& p : controller->parameters) {
    floats_.push_back(p.defaultValue);
    triggers_.push_back(false);
  }
  Enter(controller->defaultState);
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  // Makes the next FireEvents include its starting point. Its range normally leaves that out, and
  // an event at time 0 would be missed.
  justEntered_ = true;
  targets_.clear();
  targetRefs_.clear();
  const auto& clip = controller->states[static_cast<size_t>(state)].clip;
  if (!clip) return;
  ReserveTracks();
  // Paths are resolved once per entry. One that finds nothing still adds a null, which keeps the
  // list in step with clip->tracks; a child added later is not picked up until a state is entered
  // again.
  for (const ClipTrack& t : clip->tracks) {
    Transform* tr = t.path.empty() ? &transform() : transform().Find(t.path);
    if (!tr) Log::Warn("animation on \"" + gameObject().name() + "\": no child \"" + t.path + "\"");
    targetRefs_.emplace_back(tr ? &tr->gameObject() : nullptr);
  }
}

bool Animator::Allows(const AnimatorTransition& t) const {
  // Both comparisons are strict: with a threshold of 0.5, a value of exactly 0.5 satisfies neither
  // "greater" nor "less".
  if (t.when.parameter < 0) return true;
  const float v = floats_[static_cast<size_t>(t.when.parameter)];
  return t.when.greater ? v > t.when.threshold : v < t.when.threshold;
}

// Takes the first transition in list order that is due, trying anyState before the state's own
// list. A trigger whose condition fails is not consumed and can still fire in a later frame.
bool Animator::TakeTriggered() {
  auto take = [&](const std::vector<AnimatorTransition>& list) {
    for (const AnimatorTransition& t : list) {
      if (t.trigger < 0 || !triggers_[static_cast<size_t>(t.trigger)] || !Allows(t)) continue;
      triggers_[static_cast<size_t>(t.trigger)] = false;
      Enter(t.to);
      return true;
    }
    return false;
  };
  return take(controller->anyState) || take(controller->states[static_cast<size_t>(state_)].transitions);
}

bool Animator::TakeAtEnd(float previous) {
  const AnimatorState& s = controller->states[static_cast<size_t>(state_)];
  const float length = s.clip ? s.clip->length : 0;
  bool ended;
  // A loop's clock is not wrapped, so a pass has ended when the number of whole lengths goes up:
  // with length 2, moving from 3.9 to 4.1 takes it from 1 to 2. A clip that does not loop still
  // counts as ended in later frames, so a condition that fails at first can let the transition
  // through later.
  if (s.clip && s.clip->loop && length > 0)
    ended = std::floor(previous / length) < std::floor(time_ / length);
  else
    ended = time_ >= length;
  if (!ended) return false;
  for (const AnimatorTransition& t : s.transitions) {
    // A transition with a trigger is left to TakeTriggered, even when it is marked atEnd.
    if (!t.atEnd || t.trigger >= 0 || !Allows(t)) continue;
    // The overshoot goes to the next state so that chained clips keep time: a clip of length 0.5
    // left at 0.53 starts the next at 0.03. It is written after Enter, which zeroes the clock.
    const float carry = length > 0 && !(s.clip && s.clip->loop) ? time_ - length : 0;
    Enter(t.to);
    time_ = carry > 0 ? carry : 0;
    return true;
  }
  return false;
}

// Covers the times after `from` up to and including `to`, so an event exactly on a frame's edge
// fires in the frame that reaches it and not again in the next.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  const AnimationClip* clip = controller->states[static_cast<size_t>(state_)].clip.get();
  if (!clip || clip->events.empty()) return;
  Ref<Animator> self(this);
  const int startState = state_;
  const float length = clip->length;
  const bool loop = clip->loop && length > 0;
  // One frame may span several passes of a loop. With length 1 and an event at 0.2, going from 0.9
  // to 2.3 visits passes 0 to 2 and fires it at 1.2 and 2.2.
  const int firstPass = loop ? static_cast<int>(std::floor(from / length)) : 0;
  const int lastPass = loop ? static_cast<int>(std::floor(to / length)) : 0;
  for (int pass = firstPass; pass <= lastPass; ++pass)
    for (const ClipEvent& e : clip->events) {
      const float t = e.time + (loop ? static_cast<float>(pass) * length : 0);
      if ((t > from || (includeFrom && t == from)) && t <= to) {
        AnimationClip::Fire(e, gameObject());
        // An event may remove this animator, switch it off or move it to another state.
        if (!self || !isActiveAndEnabled() || state_ != startState || playing_ != controller.get()) return;
      }
    }
}

void Animator::Sample() {
  const AnimationClip* clip = controller->states[static_cast<size_t>(state_)].clip.get();
  if (!clip) return;
  // Plain pointers are taken from the refs on each call, since a target may have been destroyed
  // since the last frame.
  targets_.clear();
  for (auto& r : targetRefs_) targets_.push_back(r.Get());
  // Only this copy is wrapped or clamped; time_ has to keep growing, as passes are counted from
  // it.
  float t = time_;
  if (clip->loop && clip->length > 0)
    t = std::fmod(time_, clip->length);
  else if (t > clip->length)
    t = clip->length;
  clip->Sample(t, targets_);
}

void Animator::OnEnable() { Reset(); }

// Room for the state with the most tracks, taken when the object is built (or at the first entry
// of one made by code): entering states later takes none.
void Animator::OnBuilt() { ReserveTracks(); }

void Animator::ReserveTracks() {
  if (!controller) return;
  size_t most = 0;
  for (const auto& s : controller->states)
    if (s.clip) most = std::max(most, s.clip->tracks.size());
  if (targetRefs_.capacity() < most) {
    targetRefs_.reserve(most);
    targets_.reserve(most);
  }
}

void Animator::Update() {
  if (playing_ != controller.get()) Reset();
  if (!controller || state_ < 0) return;
  Ref<Animator> self(this);
  for (int guard = 0; guard < kMaxTransitionsPerFrame && TakeTriggered(); ++guard) {
  }
  // Read after the triggered transitions, so the state just entered sets this frame's rate.
  const AnimatorState& s = controller->states[static_cast<size_t>(state_)];
  float rate = speed * s.speed;
  if (s.speedParameter >= 0) rate *= floats_[static_cast<size_t>(s.speedParameter)];
  const float previous = time_;
  time_ += Time::deltaTime() * rate;
  // A further round runs only after a change of state. It starts from 0 with the start included,
  // so a state entered with 0.03 carried over fires its event at 0.02 in this same frame.
  for (int guard = 0; guard < kMaxTransitionsPerFrame; ++guard) {
    const int before = state_;
    const bool entered = justEntered_;
    // Cleared before the events run, so that a Play called by one of them can set it again.
    justEntered_ = false;
    FireEvents(guard == 0 ? previous : 0, time_, entered || guard > 0);
    // `self` is tested first because an event may have destroyed this animator, and the other
    // tests read its members.
    if (!self || !isActiveAndEnabled() || !controller || playing_ != controller.get()) return;
    if (state_ != before) continue;  // an event moved it to another state
    if (!TakeAtEnd(guard == 0 ? previous : 0)) break;
  }
  Sample();
}

void Animator::Describe(TypeBuilder<Animator>& d) {
  d.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
  d.Op("SetTrigger", &Animator::SetTrigger).Op("ResetTrigger", &Animator::ResetTrigger).Op("Play", &Animator::Play);
}

CW_REGISTER_COMPONENT(Animator);

}  // namespace cw
