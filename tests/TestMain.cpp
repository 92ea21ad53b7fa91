// Every test program registers the engine's and the game's types once, as the game does.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "engine/scene/Registry.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
  cw::RegisterEngineTypes(cw::Registry::Global());
  cw::RegisterGameTypes(cw::Registry::Global());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
