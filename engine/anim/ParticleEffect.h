#pragma once
// Short-lived effects (dust, splashes, sparks, the rescue puff): a burst and/or a stream of
// camera-facing round particles (square sprites that the "particle" shader fades to a soft disc),
// each with a lifetime, a speed along a cone around the
// object's up, a size and a colour over its life, falling with `gravity`. Particles live in
// world space, so they stay behind when the object moves. It draws through a MeshRenderer on
// the same object (added when missing) with a mesh rebuilt after the updates.
//
// Pooled effects: with `playOnEnable` an instance handed out again (switched on) plays from the
// start; Restart() does the same by hand. When everything has faded and nothing more will be
// emitted, the effect raises `Finished` (the game's pool hooks it to take the instance back)
// and then performs `stopAction`.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace cw {

class Material;
class Mesh;

enum class ParticleStopAction { None, Disable, Destroy };

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 1;
};

class ParticleEffect : public Component {
 public:
  float duration = 1;  // seconds of one emission cycle
  bool loop = false;   // cycles repeat until Stop
  bool playOnEnable = true;
  int burstCount = 10;     // emitted at the start of each cycle
  float rateOverTime = 0;  // particles per second during a cycle
  int maxParticles = 256;
  Vec2 lifetime{0.6f, 1.0f};  // random range, seconds
  Vec2 speed{1, 3};           // random range, units per second
  Vec2 size{0.3f, 0.6f};      // random range, world units across
  float coneAngle = 30;       // degrees from the object's up
  float radius = 0;           // particles start within this distance of the object
  float gravity = 0;          // units per second squared, downwards
  float drag = 0;             // share of the speed lost per second
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  AnimationCurve sizeOverLife;  // factor over the life (0..1); empty: 1
  ParticleStopAction stopAction = ParticleStopAction::None;
  std::shared_ptr<Material> material;  // empty: unlit, vertex colours, blended

  CallbackList<> Finished;

  void Play();     // starts emitting (keeps particles already flying)
  void Restart();  // clears and plays from the start
  void Stop();     // no more emission; flying particles fade out
  void Clear();    // removes every particle
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle now.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  // Advances by `dt` seconds (Update calls it with the scaled frame time).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<ParticleEffect>& d);

 private:
  void Emit(int count);
  float Draw(float lo, float hi);
  void BuildMesh();

  std::vector<Particle> particles_;
  std::shared_ptr<Mesh> mesh_;
  uint32_t rng_ = 1;
  float cycleTime_ = 0;
  float pending_ = 0;  // fraction of a particle owed by the stream
  bool burstDone_ = false;
  bool playing_ = false;
  bool emitting_ = false;
};

}  // namespace cw

CW_ENUM_NAMES(cw::ParticleStopAction, "None", "Disable", "Destroy");
