#pragma once
// Surface properties shared by colliders. Colliders hold a shared_ptr; changing a value here takes
// effect on the next physics step, also for contacts already in progress.
#include <memory>

namespace cw {

// Ordered by priority: when two materials meet, the mode of higher priority is used.
enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Friction and bounce used for one contact.
struct CombinedContactMaterial {
  float dynamicFriction = 0;
  float staticFriction = 0;
  float bounciness = 0;
};

template <class T>
class TypeBuilder;

// Shared by the colliders that use it; also an asset (a JSON record:
// {"dynamicFriction": 0.2, "frictionCombine": "Minimum", ...}).
class PhysicsMaterial {
 public:
  static constexpr const char* kRecordName = "PhysicsMaterial";
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

  PhysicsMaterial() = default;
  PhysicsMaterial(float dynamicFriction_, float staticFriction_, float bounciness_,
                  PhysicsMaterialCombine frictionCombine_ = PhysicsMaterialCombine::Average,
                  PhysicsMaterialCombine bounceCombine_ = PhysicsMaterialCombine::Average)
      : dynamicFriction(dynamicFriction_), staticFriction(staticFriction_), bounciness(bounciness_),
        frictionCombine(frictionCombine_), bounceCombine(bounceCombine_) {}

  // The value two touching surfaces use: the higher-priority mode of the two decides.
  static float Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);
  static CombinedContactMaterial CombinePair(const PhysicsMaterial& a, const PhysicsMaterial& b);

  // What a collider without a material uses: friction 0.6, no bounce, average.
  static const PhysicsMaterial& Default();
  static void Describe(TypeBuilder<PhysicsMaterial>& d);
};

}  // namespace cw
