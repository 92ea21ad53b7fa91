#include "game/GameTypes.h"

#include "engine/scene/Registry.h"

namespace cw {

bool ComponentTypesLinked(std::string& error) {
  // One type from each archive and from the folders the level scene relies on.
  static constexpr const char* kProbes[] = {"Camera", "MeshRenderer", "Rigidbody", "Canvas",
                                            "LevelManager", "Road", "PlayerController", "PoolManager",
                                            "Ground", "NavMeshSurface"};
  std::string missing;
  for (const char* name : kProbes)
    if (!Registry::Find(name)) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (missing.empty()) return true;
  error = "component types are not registered (" + missing +
          "): link the engine and game libraries whole (the cw_all target)";
  return false;
}

}  // namespace cw
