#pragma once
// The scene's one wind: every frame it turns each registered agent that is on screen by the same
// small angle about `direction`, on top of the agent's resting pose; the angle follows a smooth
// noise of time, up to `baseStrength` plus the extra strength. The extra strength is the strongest
// of `additionalStrength` and the gusts of the planes passing by (a plane's gust ends when it is
// given back). Agents that register while there is no wind yet (pooled props handed out while
// the scene is being created) join it when it is created.
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Plane;
class WindAgent;

class Wind : public Component {
 public:
  static inline Ref<Wind> instance;
  std::vector<Ref<WindAgent>> agents;
  Vec3 direction{0, 0, 1};
  float speed = 0.5f;
  float baseStrength = 3.0f;
  float additionalStrength = 0.0f;

  static void SetAdditionalStrength(float f);
  static void AddAgent(WindAgent* agent);
  static void RemoveAgent(WindAgent* agent);
  // A plane's own extra strength, standing until it sets another or clears it.
  static void SetGust(Plane* plane, float strength);
  static void ClearGust(const Plane* plane);

  // The extra strength in force: the strongest gust, or `additionalStrength` if that is stronger.
  float CurrentAdditionalStrength() const;
  // The sway every visible agent gets at game time t (for tools and tests).
  Quat Sway(float t) const;

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<Wind>& d);

 private:
  void Join(WindAgent& agent);
  static constexpr size_t kGustsRoom = 32;  // planes in the air at once, room taken up front
  std::vector<std::pair<Ref<Plane>, float>> gusts_;
};

}  // namespace cw
