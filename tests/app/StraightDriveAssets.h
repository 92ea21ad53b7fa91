#pragma once
// A copy of the real assets whose levels are laid of plain tiles only and hold no cars (nor
// humans), for runs of the runner's forced movement (the vehicle driving straight ahead) that
// must finish every level: dance, conveyor and chess tiles, and cars in the way, are there to
// stop a driver who never steers.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestSupport.h"

namespace cwtest {

inline std::filesystem::path StraightDriveAssets(const TempDir& dir) {
  namespace fs = std::filesystem;
  fs::path assets = dir.path() / "assets";
  fs::copy(CW_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& entry : fs::directory_iterator(assets / "levels")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json level = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (!level.is_object() || !level.contains("tiles")) continue;
    for (auto& tile : level["tiles"]) tile = "templates/tile_simple.json";
    level["cars"] = nlohmann::json::array();
    level["humanCount"] = 0;
    std::ofstream(entry.path(), std::ios::trunc) << level.dump(2);
  }
  return assets;
}

}  // namespace cwtest
