/*
 * Simulates particles on the CPU and draws them as one mesh of quads that face the camera. Update
 * runs Simulate, which emits, moves and ages particles in world space; LateUpdate runs BuildMesh,
 * which writes the survivors into the mesh in the object's own space. Awake seeds the generator
 * and makes the mesh, and until then BuildMesh does nothing. `emitting_` says new particles may
 * still appear, while `playing_` lasts until the final one has died.
 */
#include "engine/anim/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AppStatic.h"
#include "engine/data/Describe.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace cw {

namespace {

// Each effect draws from its own small generator, so effects do not disturb the shared
// sequence that level generation depends on. The seeds start over with every Engine, so a
// run plays the same in a process that made Engines before it (the validator's).
AppStatic<uint32_t> nextSeed(0x9E3779B9u);

// Shared by the effects that set no material, so a change to it shows in all of them. Vertex
// colours are on because BuildMesh stores each particle's colour there.
const std::shared_ptr<Material>& DefaultMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("particle");
    mat->name = "particles";
    mat->vertexColors = true;
    mat->transparent = true;
    mat->cull = CullMode::Off;
    return mat;
  }();
  return m;
}

}  // namespace

float ParticleEffect::Draw(float lo, float hi) {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, so u runs from 0 up to but not including 1.
  const float u = static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
  return lo + (hi - lo) * u;
}

Color ParticleEffect::ColorOf(const Particle& p) const {
  return Color::Lerp(startColor, endColor, Clamp01(p.age / std::max(p.lifetime, 1e-6f)));
}

float ParticleEffect::SizeOf(const Particle& p) const {
  // The curve is read by share of life, not by seconds: 0.5 s into a life of 2 s reads it at 0.25.
  // Without a curve the size stays as emitted.
  const float f = sizeOverLife.empty() ? 1.0f : sizeOverLife.Evaluate(Clamp01(p.age / std::max(p.lifetime, 1e-6f)));
  return p.size * f;
}

// Begins a new cycle but leaves live particles alone. Clearing burstDone_ makes the next Simulate
// emit the opening burst.
void ParticleEffect::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  pending_ = 0;
  burstDone_ = false;
}

void ParticleEffect::Restart() {
  Clear();
  Play();
}

// Particles already out live to their end, and Simulate raises Finished once the last is gone.
void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() {
  particles_.clear();
  // Rebuilt at once, so the removed particles do not linger in the mesh until the next LateUpdate.
  BuildMesh();
}

void ParticleEffect::Emit(int count) {
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  const float cone = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
  // Particles beyond maxParticles are dropped, not put off until there is room.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // A direction within the cone, spread evenly over its cap.
    const float cosT = Draw(std::cos(cone), 1), sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    // The axis is the object's own y, and coneAngle is measured from it to the edge: 0 sends
    // everything along y, 180 covers the whole sphere.
    const float phi = Draw(0, 6.2831853f);
    const Vec3 dir = rot * Vec3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
    Vec3 offset(0);
    if (radius > 0) {
      // Points of the cube outside the unit ball are drawn again, which fills the ball evenly.
      // About half are kept, so the number of draws differs from particle to particle.
      do offset = Vec3(Draw(-1, 1), Draw(-1, 1), Draw(-1, 1));
      while (glm::dot(offset, offset) > 1);
      offset *= radius;
    }
    // A world position, so particles already out stay behind when the object moves.
    p.position = origin + offset;
    p.velocity = dir * Draw(speed.x, speed.y);
    p.lifetime = std::max(Draw(lifetime.x, lifetime.y), 1e-3f);
    p.size = Draw(size.x, size.y);
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  if (!playing_) return;
  if (emitting_) {
    if (!burstDone_) {
      burstDone_ = true;
      Emit(burstCount);
    }
    float step = dt;
    while (step > 0 && emitting_) {
      // The frame is cut where a cycle ends, so a looping burst is not skipped: with duration 1,
      // cycleTime_ 0.9 and dt 0.3, the slices are 0.1 and 0.2 with a burst between them.
      const float slice = std::min(step, std::max(duration - cycleTime_, 0.0f));
      // Fractions carry over: 10 per second at dt 0.25 gives 2.5, so 2 are emitted and 0.5 waits,
      // and the next such frame emits 3.
      pending_ += rateOverTime * slice;
      const int n = static_cast<int>(pending_);
      pending_ -= static_cast<float>(n);
      Emit(n);
      cycleTime_ += slice;
      step -= slice;
      if (cycleTime_ >= duration) {
        if (!loop) {
          emitting_ = false;
        } else {
          cycleTime_ = 0;
          Emit(burstCount);
          // Without a positive duration each slice is 0 and `step` would never run out, so the
          // loop stops after one burst per frame.
          if (duration <= 0) break;
        }
      }
    }
  }
  // The floor keeps a long step from reversing the motion: drag 5 at dt 0.3 would give -0.5.
  const float keep = std::max(0.0f, 1 - drag * dt);
  // Particles emitted earlier in this call take the full step too.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    // A Finished handler may destroy this effect, so no member is read afterwards unless the ref
    // still holds.
    Ref<ParticleEffect> self(this);
    Finished.Raise();
    if (!self) return;
    if (stopAction == ParticleStopAction::Disable)
      gameObject().SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy)
      GameObject::Destroy(&gameObject());
  }
}

void ParticleEffect::BuildMesh() {
  if (!mesh_) return;
  Camera* cam = Camera::main();
  if (particles_.empty() || !cam) {
    if (mesh_->vertexCount() > 0) mesh_->Clear();
    return;
  }
  // Halved axes put each corner half a unit from the centre, so a particle's size is the full
  // width of its quad.
  const Vec3 right = cam->right() * 0.5f, up = cam->up() * 0.5f, facing = -cam->forward();
  // Particles are kept in world space, but the mesh belongs to the object and is placed by its
  // transform, so positions are taken back to local space.
  const Mat4 toLocal = transform().worldToLocal();
  const Vec3 normal = glm::normalize(Vec3(toLocal * Vec4(facing, 0)));
  // Rebuilt in place every frame: the arrays keep their room.
  Mesh::Arrays a = mesh_->BeginRewrite();
  a.vertices.clear();
  a.colors.clear();
  a.triangles.clear();
  a.uv.clear();
  // The corners' offsets in the effect's own space, worked out once: a particle then costs one
  // transform, not four.
  const glm::mat3 turn(toLocal);
  const Vec3 corners[4] = {turn * (-right - up), turn * (-right + up), turn * (right + up), turn * (right - up)};
  for (const Particle& p : particles_) {
    const float s = SizeOf(p);
    const Color c = ColorOf(p);
    // Read before the corners are added. The second particle has base 4 and uses the triangles 4,
    // 5, 6 and 4, 6, 7.
    const auto base = static_cast<uint32_t>(a.vertices.size());
    const Vec3 centre(toLocal * Vec4(p.position, 1));
    for (const Vec3& corner : corners) {
      a.vertices.push_back(centre + corner * s);
      a.colors.push_back(c);
    }
    // The sprite's square, for the round falloff of the particle shader.
    for (Vec2 corner : {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}) a.uv.push_back(corner);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) a.triangles.push_back(base + i);
  }
  a.normals.assign(a.vertices.size(), normal);
  mesh_->EndRewrite();
}

void ParticleEffect::Awake() {
  rng_ = *nextSeed;
  *nextSeed = *nextSeed * 1664525u + 1013904223u;
  // Xorshift never leaves 0, and every Draw would then return its lower bound.
  if (rng_ == 0) rng_ = 1;
  // Room for the most particles the effect holds, taken when it is made rather than mid-play.
  particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  if (!renderer) renderer = &gameObject().AddComponent<MeshRenderer>();
  mesh_ = std::make_shared<Mesh>();
  mesh_->name = "particles";
  // Room for the most quads the effect can show, taken now: the first burst in play takes none.
  const size_t most = static_cast<size_t>(std::max(maxParticles, 0));
  Mesh::Arrays a = mesh_->BeginRewrite();
  a.vertices.reserve(most * 4);
  a.colors.reserve(most * 4);
  a.normals.reserve(most * 4);
  a.triangles.reserve(most * 6);
  a.uv.reserve(most * 4);
  mesh_->EndRewrite();
  filter->SetMesh(mesh_);
  // The field is read only here, so setting `material` after Awake does not change what the
  // renderer uses.
  renderer->SetSharedMaterial(material ? material : DefaultMaterial());
}

void ParticleEffect::OnEnable() {
  if (playOnEnable) Restart();
}

// Drops everything at once without raising Finished. The mesh is emptied too, so no old quads show
// if the object is switched on again without playOnEnable.
void ParticleEffect::OnDisable() {
  particles_.clear();
  playing_ = emitting_ = false;
  if (mesh_ && mesh_->vertexCount() > 0) mesh_->Clear();
}

void ParticleEffect::Update() { Simulate(Time::deltaTime()); }

void ParticleEffect::LateUpdate() { BuildMesh(); }

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& d) {
  d.Field("duration", &ParticleEffect::duration)
      .Field("loop", &ParticleEffect::loop)
      .Field("playOnEnable", &ParticleEffect::playOnEnable)
      .Field("burstCount", &ParticleEffect::burstCount)
      .Field("rateOverTime", &ParticleEffect::rateOverTime)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Field("lifetime", &ParticleEffect::lifetime)
      .Field("speed", &ParticleEffect::speed)
      .Field("size", &ParticleEffect::size)
      .Field("coneAngle", &ParticleEffect::coneAngle)
      .Field("radius", &ParticleEffect::radius)
      .Field("gravity", &ParticleEffect::gravity)
      .Field("drag", &ParticleEffect::drag)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("endColor", &ParticleEffect::endColor)
      .Field("sizeOverLife", &ParticleEffect::sizeOverLife)
      .Field("stopAction", &ParticleEffect::stopAction)
      .Field("material", &ParticleEffect::material);
  d.Op("Play", &ParticleEffect::Play).Op("Restart", &ParticleEffect::Restart).Op("Stop", &ParticleEffect::Stop);
}

CW_REGISTER_COMPONENT(ParticleEffect);

}  // namespace cw
