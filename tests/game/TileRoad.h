#pragma once
// A road of copies of one tile between bare main and end tiles, that never breaks by itself.
#include <memory>
#include <string>

#include "GameFixture.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"

namespace cwtest {

// Lays `count` copies of the tile template at `tilePath` and steps one frame, so that the
// road is assembled; the level tiles are road indices 2 and on.
inline cw::Road* LayRoad(GameFixture& f, const std::string& tilePath, int count) {
  f.assets.Write("main.json", R"({"name": "Main", "components": [{"type": "BridgeTile"}]})");
  f.assets.Write("end.json", R"({"name": "End", "components": [{"type": "BridgeTile"}],
    "children": [{"name": "Gate", "components": [{"type": "Trigger", "checkPlayerOnly": true}]}]})");
  f.assets.Write("road.json", R"({"name": "Road", "components": [{"type": "Road", "mainTile": "main.json",
    "endTile": "end.json", "breakSpeed": 0}]})");
  auto tile = cw::Assets::Load<const cw::Template>(tilePath);
  f.Make<cw::LevelManager>("Level", [&](cw::LevelManager& m) {
    auto level = std::make_shared<cw::LevelInfo>();
    level->tiles.assign(static_cast<size_t>(count), tile);
    m.levels = {level};
  });
  cw::Road* road = cw::Assets::Load<const cw::Template>("road.json")->Instantiate(f.scene())->GetComponent<cw::Road>();
  f.Frames(1);
  return road;
}

}  // namespace cwtest
