/*
 * Plain data with no logic of its own: templates, materials and a post-processing profile held
 * through shared pointers, next to the counts that go with them.
 */
#pragma once
// The authored record of a location: its scenery and its screen look.
#include <memory>
#include <vector>

namespace cw {

// Declarations are enough here, as a shared_ptr member can name an incomplete type.
class Template;
class Material;
class PostProcessProfile;
template <class T>
class TypeBuilder;

struct Zone {
  static constexpr const char* kRecordName = "Zone";
  std::shared_ptr<const Template> grass;
  int grassSqrtCount = 0;
  std::shared_ptr<Material> groundMaterial;
  std::vector<std::shared_ptr<const Template>> obstacles;
  int minObstacleCount = 0;
  int maxObstacleCount = 0;
  std::vector<std::shared_ptr<const Template>> animals;
  int minAnimalCount = 0;
  int maxAnimalCount = 0;
  std::vector<std::shared_ptr<const Template>> additionalTiles;
  std::shared_ptr<PostProcessProfile> postProcessing;

  static void Describe(TypeBuilder<Zone>& d);
};

}  // namespace cw
