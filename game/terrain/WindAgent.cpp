/*
 * Gathers the renderers below the object and turns the object by the wind's sway while one of them
 * is in view. Hand-out and enabling may come in either order: whichever finds the other already
 * done joins the wind, and `registered_` keeps it from joining twice. Switching off undoes the
 * turn, then leaves the wind.
 */
#include "game/terrain/WindAgent.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/terrain/Wind.h"

namespace cw {

void WindAgent::Awake() { GatherRenderers(); }

namespace {
// GatherRenderers' list, kept: an agent in play gathers again when one of its renderers goes.
std::vector<MeshRenderer*> found = [] {
  std::vector<MeshRenderer*> v;
  v.reserve(64);
  return v;
}();
}  // namespace

void WindAgent::GatherRenderers() {
  found.clear();
  gameObject().GetComponentsInChildren(found);
  renderers.assign(found.begin(), found.end());
}

bool WindAgent::IsVisible() {
  // Renderers replaced at run time (a mesh combine) are looked for again.
  if (std::any_of(renderers.begin(), renderers.end(), [](const Ref<MeshRenderer>& r) { return !r; }))
    GatherRenderers();
  return std::any_of(renderers.begin(), renderers.end(), [](const Ref<MeshRenderer>& r) {
    const MeshRenderer* m = r.Get();
    return m && m->isActiveAndEnabled() && m->isVisible();
  });
}

void WindAgent::Sway(const Quat& sway) {
  // Taken before this life's first turn is applied; read any later, it would include the sway, and
  // the turns would add up.
  if (restPending_) {
    defauldRotation = transform().localRotation();
    restPending_ = false;
  }
  if (!IsVisible()) return;
  transform().SetLocalRotation(defauldRotation * sway);
  swayed_ = true;
}

void WindAgent::OnTakeFromPool() {
  handedOut_ = true;
  restPending_ = true;
  if (isActiveAndEnabled() && !registered_) {
    registered_ = true;
    Wind::AddAgent(this);
  }
}

void WindAgent::OnEnable() {
  restPending_ = true;
  if (handedOut_ && !registered_) {
    registered_ = true;
    Wind::AddAgent(this);
  }
}

void WindAgent::OnDisable() {
  // Only a turned agent is put back: without a sway since the last switch-off, `defauldRotation`
  // may be an earlier life's pose and would overwrite the new placement.
  if (swayed_) transform().SetLocalRotation(defauldRotation);
  swayed_ = false;
  restPending_ = true;
  if (registered_) Wind::RemoveAgent(this);
  registered_ = false;
}

void WindAgent::Describe(TypeBuilder<WindAgent>& d) { d.Field("defauldRotation", &WindAgent::defauldRotation); }

CW_REGISTER_COMPONENT(WindAgent);

}  // namespace cw
