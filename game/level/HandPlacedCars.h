#pragma once
// Cars placed by hand on each level of the catalogue, through the pool, before the
// first frame: what the level's road population will do by itself one day.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Template;

struct CarPlacement {
  static constexpr const char* kRecordName = "CarPlacement";
  std::shared_ptr<const Template> car;
  Vec3 position{0};
  float yaw = 0;  // degrees about the world up axis
  static void Describe(TypeBuilder<CarPlacement>& d);
};

struct LevelCars {
  static constexpr const char* kRecordName = "LevelCars";
  std::vector<CarPlacement> cars;
  static void Describe(TypeBuilder<LevelCars>& d);
};

class HandPlacedCars : public Component {
 public:
  // By catalogue index, as LevelManager picks the level; a level past the end has none.
  std::vector<LevelCars> levels;

  // The cars placed for the level being played.
  const std::vector<Ref<GameObject>>& placed() const { return placed_; }

  void Start() override;
  static void Describe(TypeBuilder<HandPlacedCars>& d);

 private:
  std::vector<Ref<GameObject>> placed_;
};

}  // namespace cw
