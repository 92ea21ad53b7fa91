#pragma once
// Runs callbacks later: after a delay counted in scaled or unscaled frame time, under a tag by
// which pending callbacks can be stopped or fired at once, or as soon as a condition holds.
// Every operation is static. The scheduler is an object of the active scene named
// "SmartInvoke", made on first use, and dies with the scene together with everything pending.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SmallFunction.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class SmartInvoke : public Component {
 public:
  // An absent tag is not the empty tag: it matches only entries scheduled without one.
  using Tag = std::optional<std::string>;
  using MyPredicate = SmallFunction<bool()>;

  // One scheduled callback.
  struct Info {
    Tag key;
    std::function<void()> action;  // cleared when fired, so it runs at most once
    float time = 0;                // seconds left
    bool scaled = true;
    bool subscribed = false;  // counting down; once off it never counts down again

    // One countdown step; runs the callback when the time is up.
    void Release(float scaledTime, float unscaledTime);
  };

  // Schedules `action` to run once after `time` seconds (at the first pass for 0 or less).
  static void Invoke(std::function<void()> action, float time, Tag tag = std::nullopt, bool scaledTime = true);
  // Stops the countdown of every entry with that tag; their callbacks are kept for ResumeInvoke.
  static void CancelInvoke(const Tag& tag);
  // Runs now, in order of scheduling, every entry with that tag that has not run yet, counting
  // down or cancelled. True if at least one callback ran.
  static bool ResumeInvoke(const Tag& target);
  // Runs `a` once, at the first check at which `p` holds: at once, then once per frame after
  // the per-frame updates.
  static void WhenTrue(MyPredicate p, SmallFunction<void()> a);

  // The scheduler in use, or null when none has been made in the active scene.
  static SmartInvoke* Existing();
  // Makes the scene's scheduler now, for a user that knows it will need it in play.
  static void Prepare() {
    if (!TearingDown()) instance();
  }
  // Entries that may still run (counting down or cancelled), in order of scheduling.
  const std::vector<std::shared_ptr<Info>>& delegates() const { return delegates_; }

  void Update() override;
  static void Describe(TypeBuilder<SmartInvoke>& d);

 private:
  static SmartInvoke* instance();
  static void Unsubscribe(Info& info);
  // While the active scene is being unloaded, its scheduler is going or gone and no new one
  // may be made in it: calls from the dying objects' hooks have nowhere to go.
  static bool TearingDown();
  static Routine WaitThenRun(MyPredicate p, SmallFunction<void()> a);
  void DropFired();

  static inline Ref<SmartInvoke> _instance;

  std::vector<std::shared_ptr<Info>> delegates_;
  // The running countdowns in order of subscription; entries that stop are skipped and
  // taken out after the pass.
  std::vector<std::shared_ptr<Info>> update;
};

}  // namespace cw
