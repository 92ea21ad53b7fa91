/*
 * Applies the listed layer pairs to the global collision matrix on Awake and undoes them on
 * OnDestroy. applied_ links the two: it holds each pair that was really set, with the state found
 * before it.
 */
#include "engine/physics/LayerCollisions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/RecordCodec.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

namespace cw {

void LayerCollisions::Awake() {
  for (const LayerPair& p : ignore) {
    // Rejected pairs never reach applied_, so OnDestroy has nothing to undo for them.
    if (p.a < 0 || p.a >= kLayers || p.b < 0 || p.b >= kLayers) {
      Log::Error("LayerCollisions on \"" + gameObject().name() + "\": layers run from 0 to " +
                 std::to_string(kLayers - 1) + ", not " + std::to_string(p.a) + " and " + std::to_string(p.b) +
                 "; that pair is left as it is");
      continue;
    }
    // The old state must be read before the next line overwrites it. A pair listed twice, and not
    // ignored before, records false and then true.
    applied_.push_back({p, Physics::GetIgnoreLayerCollision(p.a, p.b)});
    Physics::IgnoreLayerCollision(p.a, p.b, true);
  }
}

void LayerCollisions::OnDestroy() {
  // In reverse, so that a pair named twice ends as it was found.
  for (auto it = applied_.rbegin(); it != applied_.rend(); ++it)
    Physics::IgnoreLayerCollision(it->pair.a, it->pair.b, it->wasIgnored);
  applied_.clear();
}

void LayerPair::Describe(TypeBuilder<LayerPair>& d) {
  d.Field("a", &LayerPair::a).Required().Layer().Field("b", &LayerPair::b).Required().Layer();
}

void LayerCollisions::Describe(TypeBuilder<LayerCollisions>& d) { d.Field("ignore", &LayerCollisions::ignore).NonEmpty(); }

CW_REGISTER_COMPONENT(LayerCollisions);

}  // namespace cw
