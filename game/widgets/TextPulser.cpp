/*
 * Each frame Update advances a phase from 0 to 1, samples the curve once and drives scale, height
 * and opacity from that one value, so the three stay in step. Awake has to run first, since it
 * stores the base colour and the object from which distance to the vehicle is measured.
 */
#include "game/widgets/TextPulser.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/Vehicle.h"
#include "game/widgets/ITextPulserHost.h"

namespace cw {

// Takes the squared distance, which spares a square root: 10 units away gives (225 - 100) / 200 =
// 0.625.
float TextPulser::Nearness(float squaredDistance) { return std::clamp((225 - squaredDistance) / 200, 0.0f, 1.0f); }

// With a multiplier of 2 and n = 1, the sprite stays opaque until c passes 0.5, then fades to 0 at
// c = 1.
float TextPulser::Alpha(float colorMultiplier, float c, float n) { return colorMultiplier * (1 - c) * n; }

void TextPulser::Awake() {
  text_ = GetComponent<MeshRenderer>();
  if (MeshRenderer* r = text_.Get(); r && r->sharedMaterial) color_ = r->sharedMaterial->color();
  const Component* host = dynamic_cast<const Component*>(gameObject().GetComponentInParent<ITextPulserHost>(true));
  host_ = host ? &host->gameObject() : &gameObject();
}

MeshRenderer* TextPulser::text() const { return text_.Get(); }

void TextPulser::SetColor(const Color& c) {
  if (MeshRenderer* r = text_.Get()) r->material().SetColor(c);
}

void TextPulser::Restart() {
  stop = false;
  current_ = 0;
  SetEnabled(true);
}

void TextPulser::Update() {
  // A cycle of no length starts a new one every frame.
  current_ += duration > 0 ? Time::deltaTime() / duration : 1.0f;
  if (current_ >= 1) {
    // Checked only at a cycle's end, so a stop set midway lets the pulse play out.
    if (stop) {
      SetColor(Color(0, 0, 0, 0));
      SetEnabled(false);
      return;
    }
    // Keeps the overshoot, so 1.05 continues at 0.05 and the rhythm does not drift.
    current_ -= 1;
    const float heading = static_cast<float>(Random::Range(0, 360));
    transform().SetLocalRotation(QuatFromEuler({90, heading, 0}));
  }
  const float c = curve.Evaluate(current_);
  transform().SetLocalScale(Vec3(1 + c * amplitude));
  transform().SetLocalPosition({0, c * verticalMultiplier, 0});
  // Must follow the local position and rotation set above, because it overrides them in world
  // space.
  if (faceCamera) FaceCamera(c * verticalMultiplier);
  // Without a vehicle or a host this stays 0 and the sprite is fully transparent.
  float n = 0;
  const Vehicle* vehicle = Vehicle::instance.Get();
  if (const GameObject* h = host_.Get(); vehicle && h) {
    const Vec3 d = vehicle->transform().position() - h->transform().position();
    n = Nearness(glm::dot(d, d));
  }
  SetColor(Color(color_.r, color_.g, color_.b, Alpha(colorMultiplier, c, n)));
}

void TextPulser::FaceCamera(float rise) {
  const Camera* cam = Camera::main();
  if (!cam) return;
  transform().SetRotation(cam->transform().rotation());
  if (const Transform* parent = transform().parent()) transform().SetPosition(parent->position() + Vec3(0, standHeight + rise, 0));
}

void TextPulser::Describe(TypeBuilder<TextPulser>& d) {
  d.Field("curve", &TextPulser::curve).Field("verticalMultiplier", &TextPulser::verticalMultiplier);
  d.Field("amplitude", &TextPulser::amplitude).Field("duration", &TextPulser::duration);
  d.Field("colorMultiplier", &TextPulser::colorMultiplier).Field("stop", &TextPulser::stop);
  d.Field("faceCamera", &TextPulser::faceCamera).Field("standHeight", &TextPulser::standHeight);
}

CW_REGISTER_COMPONENT(TextPulser);

}  // namespace cw
