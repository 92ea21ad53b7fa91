// Physics materials authored as data and named by colliders.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/data/Assets.h"
#include "engine/data/RecordCodec.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Loads physics materials from JSON files in a temporary folder, both through a template whose
// colliders name one and directly. The files are written before the engine is made on that folder,
// and assets are then asked for by file name.
TEST(PhysicsMaterialAsset, ACollidersMaterialComesFromItsFileAndIsShared) {
  cwtest::TempDir dir;
  dir.Write("ice.json", R"({"dynamicFriction": 0.05, "staticFriction": 0.1, "frictionCombine": "Minimum",
                           "bounceCombine": "Maximum", "bounciness": 0.3})");
  dir.Write("floor.json", R"({"name": "Floor", "components": [{"type": "BoxCollider", "material": "ice.json"}],
                             "children": [{"name": "Kerb", "components": [{"type": "BoxCollider", "material": "ice.json"}]}]})");
  Engine engine(cwtest::TestConfig(dir.path()));
  cwtest::AddWorldModules(engine);
  GameObject* floor = Assets::Load<const Template>("floor.json")->Instantiate(engine.scene());
  auto* a = floor->GetComponent<BoxCollider>();
  auto* b = floor->transform().Find("Kerb")->gameObject().GetComponent<BoxCollider>();
  ASSERT_TRUE(a->sharedMaterial());
  // Pointers are compared, not values: two equal copies of ice.json would fail. Parent and child
  // naming the same file must end up with one object, so a change to it reaches both colliders.
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial()) << "one shared material";
  EXPECT_FLOAT_EQ(a->sharedMaterial()->dynamicFriction, 0.05f);
  EXPECT_EQ(a->sharedMaterial()->frictionCombine, PhysicsMaterialCombine::Minimum);
  EXPECT_EQ(a->sharedMaterial()->bounceCombine, PhysicsMaterialCombine::Maximum);
}

TEST(PhysicsMaterialAsset, ABadCombineModeNamesTheFileAndTheChoices) {
  cwtest::TempDir dir;
  dir.Write("bad.json", "{\n  \"frictionCombine\": \"Mean\"\n}");
  Engine engine(cwtest::TestConfig(dir.path()));
  cwtest::AddWorldModules(engine);
  std::string error;
  // TryLoad reports a bad file by an empty result and the error text, so the test can go on to
  // read the message.
  EXPECT_FALSE(Assets::TryLoad<PhysicsMaterial>("bad.json", &error));
  EXPECT_NE(error.find("bad.json:2:22: at /frictionCombine"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Average\", \"Minimum\", \"Multiply\", \"Maximum\""), std::string::npos) << error;
}

}  // namespace
