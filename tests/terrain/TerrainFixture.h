#pragma once
// A level scene's ground built in code: a level of a chosen length, a location made from
// templates written for the case, and the ground with its navigation surface.
#include <functional>

#include "engine/core/Random.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Mesh.h"
#include "game/GameFixture.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"
#include "game/terrain/Ground.h"

namespace cwtest {

struct TerrainFixture : GameFixture {
  cw::Zone zone;
  cw::Ground* ground = nullptr;

  // A prop template: a box drawn and a trigger box around it, on `layer`.
  std::shared_ptr<const cw::Template> Prop(const std::string& name, int layer = 14, float size = 2) {
    std::string s = std::to_string(size);
    return Prefab(name + ".json", R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) +
                                      R"(, "components": [{"type": "MeshFilter", "primitive": "box", "size": [)" +
                                      s + "," + s + "," + s + R"(]},
        {"type": "BoxCollider", "isTrigger": true, "size": [)" + s + "," + s + "," + s + "]}]}");
  }

  cw::Ground& Build(int roadTiles, const std::function<void(cw::Ground&)>& setup = {}) {
    auto level = std::make_shared<cw::LevelInfo>();
    level->humanCount = 1;
    level->tiles.resize(static_cast<size_t>(roadTiles));
    level->location = std::make_shared<cw::Zone>(zone);
    location = level->location;
    Make<cw::LevelManager>("LevelManager", [&](cw::LevelManager& m) { m.levels = {level}; });
    cw::GameObject* o = scene().CreateObject("Ground");
    o->transform().SetPosition({-82.5f, cw::LevelInfo::groundOffset.y, -22.5f});
    o->SetActive(false);
    auto& nav = o->AddComponent<cw::NavMeshSurface>();
    nav.layers = {cw::Ground::kLandLayer, 14};
    nav.cellSize = 2.0f;
    nav.agentMaxClimb = 2.0f;
    nav.tileSize = 57.5f;
    ground = &o->AddComponent<cw::Ground>();
    ground->noiseScale = 0.03f;
    ground->maxHeight = 12;
    if (setup) setup(*ground);
    o->SetActive(true);
    return *ground;
  }

  cw::GameObject& Tile(int i) {
    auto it = ground->groundTiles.begin();
    std::advance(it, i);
    return **it;
  }
  cw::Mesh& MeshOf(int i) { return *cw::Ground::TileMesh(Tile(i)); }
  const std::vector<cw::Ref<cw::GameObject>>& Props(int i) { return *ground->PropsOn(Tile(i)); }
  // Vertex k of cell (r, c) of tile i.
  const cw::Vec3& Vertex(int i, int r, int c, int k) {
    return MeshOf(i).vertices()[static_cast<size_t>((r * 10 + c) * 6 + k)];
  }
  std::vector<std::vector<float>> Heights() {
    std::vector<std::vector<float>> out;
    for (auto& t : ground->groundTiles) {
      out.emplace_back();
      for (auto& v : cw::Ground::TileMesh(*t)->vertices()) out.back().push_back(v.y);
    }
    return out;
  }

  std::shared_ptr<const cw::Zone> location;
};

}  // namespace cwtest
