// The mesh combiner: what the merged mesh holds (vertices, place, colours), what the pieces keep,
// the shared sources it leaves alone, and a merge beyond 65,535 vertices.
#include <set>

#include "game/GameFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/terrain/MeshCombiner.h"

using namespace cw;

namespace {

// Fixture for the merge tests: it writes the three materials the pieces refer to, builds object
// groups from JSON, and reduces a mesh to its set of distinct colours for comparison.
struct CombineFixture : cwtest::GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    assets.Write("m/red.json", R"({"color": [1, 0, 0, 1]})");
    assets.Write("m/blue.json", R"({"color": [0, 0, 1, 1]})");
    // With vertexColors on, a piece's drawn colour is its mesh colour times this grey, so a merge
    // has to multiply the two rather than copy either one.
    assets.Write("m/tinted.json", R"({"color": [0.5, 0.5, 0.5, 1], "vertexColors": true})");
  }
  // The static counter gives each template a file name of its own, across the cases of one test
  // and across tests in the same process.
  GameObject* Make(const std::string& json) {
    static int n = 0;
    auto t = Prefab("group" + std::to_string(n++) + ".json", json);
    return t->Instantiate(scene());
  }
  // Alpha is dropped and floats are compared exactly, so expected colours must be values the
  // multiplication yields without rounding, such as 0.5 * 0.5 = 0.25.
  static std::set<std::tuple<float, float, float>> Colors(const Mesh& m) {
    std::set<std::tuple<float, float, float>> out;
    for (const Color& c : m.colors()) out.insert({c.r, c.g, c.b});
    return out;
  }
};

// No size is given, so the box is one unit wide: centred at x = -1 it reaches from -1.5 to -0.5.
// It has 24 vertices, four for each of six faces.
const char* kCube = R"({"type": "MeshFilter", "primitive": "box"})";

TEST_F(CombineFixture, TheMergedMeshHoldsEveryPieceInPlaceWithItsColour) {
  struct Case {
    const char* name;
    std::string json;
    int vertices;
    Vec3 min, max;
    std::set<std::tuple<float, float, float>> colors;
    // Checked against mesh holders and renderers alike. With an unpaired holder and an unpaired
    // renderer in the group, each count is 2: the combiner's own plus the one left over.
    size_t holdersLeft;  // the combiner's own, and what was not merged
  };
  const std::string red = R"({"type": "MeshRenderer", "material": "m/red.json"})";
  const std::string blue = R"({"type": "MeshRenderer", "material": "m/blue.json"})";
  // Bounds are in the combiner's own space, so its position, turn and scale must cancel out: a box
  // at z = 3 stretched four times in y spans y -2 to 2 and z 2.5 to 3.5. The switched-off box at x
  // = 50 would push the maximum to 50.5 if it were merged. A list with one material makes the
  // random pick predictable.
  const Case cases[] = {
      {"two cubes at -1 and 1",
       R"({"name": "G", "components": [{"type": "MeshCombiner"}], "children": [
           {"name": "A", "position": [-1, 0, 0], "components": [)" + std::string(kCube) + "," + red + R"(]},
           {"name": "B", "position": [1, 0, 0], "components": [)" + kCube + "," + blue + "]}]}",
       48, {-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}, {{1, 0, 0}, {0, 0, 1}}, 1},
      {"in the space of a moved, turned and scaled combiner",
       R"({"name": "G", "position": [10, 2, 0], "rotation": [0, 90, 0], "scale": 2,
           "components": [{"type": "MeshCombiner"}], "children": [
           {"name": "A", "position": [0, 0, 3], "scale": [1, 4, 1], "components": [)" + std::string(kCube) + "," + red + "]}]}",
       24, {-0.5f, -2, 2.5f}, {0.5f, 2, 3.5f}, {{1, 0, 0}}, 1},
      {"the combiner's own mesh first, a deep part, a switched-off part left out",
       R"({"name": "G", "components": [{"type": "MeshCombiner"}, )" + std::string(kCube) + "," + red + R"(], "children": [
           {"name": "A", "position": [0, 5, 0], "children": [
             {"name": "Deep", "position": [0, 0, 4], "components": [)" + kCube + "," + blue + R"(]}]},
           {"name": "Off", "active": false, "position": [50, 0, 0], "components": [)" + kCube + "," + blue + "]}]}",
       48, {-0.5f, -0.5f, -0.5f}, {0.5f, 5.5f, 4.5f}, {{1, 0, 0}, {0, 0, 1}}, 2},
      {"a holder without a renderer and a renderer without a holder pair with nothing",
       R"({"name": "G", "components": [{"type": "MeshCombiner"}], "children": [
           {"name": "OnlyMesh", "position": [9, 0, 0], "components": [)" + std::string(kCube) + R"(]},
           {"name": "OnlyRenderer", "components": [)" + red + R"(]},
           {"name": "Both", "components": [)" + kCube + "," + blue + "]}]}",
       24, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {{0, 0, 1}}, 2},
      {"a random colour from the piece's list, or its own with an empty list",
       R"({"name": "G", "components": [{"type": "MeshCombiner"}], "children": [
           {"name": "Listed", "components": [)" + std::string(kCube) + "," + blue +
           R"(, {"type": "RandomColor", "materials": ["m/red.json"]}]},
           {"name": "Unlisted", "position": [0, 0, 2], "components": [)" + kCube + "," + blue +
           R"(, {"type": "RandomColor", "materials": []}]}]})",
       48, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 2.5f}, {{1, 0, 0}, {0, 0, 1}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = Make(c.json);
    // A null material asks for the shared vertex-colour material, which is checked below.
    std::shared_ptr<Mesh> merged = g->GetComponent<MeshCombiner>()->Combine(nullptr);
    ASSERT_EQ(merged->vertexCount(), c.vertices);
    EXPECT_EQ(merged->triangleCount(), c.vertices / 2) << "boxes: two triangles per four corners";
    const Bounds& b = merged->bounds();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.min()[k], c.min[k], 1e-4f) << "axis " << k;
      EXPECT_NEAR(b.max()[k], c.max[k], 1e-4f) << "axis " << k;
    }
    EXPECT_EQ(Colors(*merged), c.colors);
    EXPECT_EQ(merged->normals().size(), merged->vertices().size());

    // The combiner draws it all, with the vertex-colour material; the pieces are bare.
    std::vector<MeshFilter*> filters;
    std::vector<MeshRenderer*> renderers;
    // Passing true also finds parts that are switched off, so the "Off" box counts as a holder
    // left. No frame runs after the merge, so the merged pieces must already have lost their
    // components here.
    g->GetComponentsInChildren(filters, true);
    g->GetComponentsInChildren(renderers, true);
    ASSERT_EQ(g->GetComponent<MeshFilter>()->sharedMesh(), merged);
    ASSERT_NE(g->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(g->GetComponent<MeshRenderer>()->sharedMaterial, MeshCombiner::VertexColorMaterial());
    EXPECT_TRUE(MeshCombiner::VertexColorMaterial()->vertexColors);
    EXPECT_EQ(filters.size(), c.holdersLeft) << "only what was not merged keeps its holder";
    EXPECT_EQ(renderers.size(), c.holdersLeft);
    GameObject::DestroyImmediate(g);
  }
}

TEST_F(CombineFixture, SourcesStayUntouchedAndCombiningAgainKeepsTheColours) {
  // Another object draws the same shared box: a merge must not paint it.
  GameObject* other = Make(R"({"name": "Other", "components": [)" + std::string(kCube) +
                           R"(, {"type": "MeshRenderer", "material": "m/blue.json"}]})");
  const Mesh* shared = other->GetComponent<MeshFilter>()->sharedMesh().get();
  // A copy, not a reference; otherwise the later comparison would set the shared mesh against
  // itself.
  const auto before = shared->colors();
  GameObject* g = Make(R"({"name": "G", "components": [{"type": "MeshCombiner"}], "children": [
      {"name": "A", "components": [)" + std::string(kCube) + R"(, {"type": "MeshRenderer", "material": "m/red.json"}]},
      {"name": "B", "position": [3, 0, 0], "components": [)" + kCube +
                       R"(, {"type": "MeshRenderer", "material": "m/tinted.json"}]}]})");
  // B's own vertex colours show through its material, so they are carried over as drawn.
  auto tinted = std::make_shared<Mesh>(*g->transform().Find("B")->gameObject().GetComponent<MeshFilter>()->sharedMesh());
  // Painted on a copy given to B alone, since A and the other object still use the shared box.
  tinted->SetColor({1, 0.5f, 0, 1});
  g->transform().Find("B")->gameObject().GetComponent<MeshFilter>()->SetSharedMesh(tinted);
  auto merged = g->GetComponent<MeshCombiner>()->Combine(nullptr);
  EXPECT_EQ(shared->colors(), before);
  // B's orange (1, 0.5, 0) times the material's 0.5 grey gives (0.5, 0.25, 0); A takes its
  // material's red.
  EXPECT_EQ(Colors(*merged), (std::set<std::tuple<float, float, float>>{{1, 0, 0}, {0.5f, 0.25f, 0}}));

  // Merged again (a second call), it is one piece drawn with vertex colours: they stay.
  auto material = std::make_shared<Material>();
  material->vertexColors = true;
  // The source is now the combiner's own mesh. The material passed in goes on the result and must
  // not tint the colours.
  auto again = g->GetComponent<MeshCombiner>()->Combine(material);
  EXPECT_EQ(again->vertexCount(), merged->vertexCount());
  EXPECT_EQ(Colors(*again), Colors(*merged));
  EXPECT_EQ(g->GetComponent<MeshRenderer>()->sharedMaterial, material);
  std::vector<MeshRenderer*> renderers;
  g->GetComponentsInChildren(renderers, true);
  EXPECT_EQ(renderers.size(), 1u);
}

TEST_F(CombineFixture, AMergeBeyond65535VerticesKeepsEveryIndex) {
  // 300 spheres of 325 vertices: 97,500 in all.
  std::string children;
  for (int i = 0; i < 300; ++i)
    children += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(i * 3) + R"(, 0, 0], "components": [{"type": "MeshFilter", "primitive": "sphere"},
        {"type": "MeshRenderer", "material": "m/red.json"}]})";
  GameObject* g = Make(R"({"name": "G", "components": [{"type": "MeshCombiner"}], "children": [)" + children + "]}");
  // Read before merging, because the merge takes the mesh holder off the sphere.
  const int each = g->transform().GetChild(0)->gameObject().GetComponent<MeshFilter>()->sharedMesh()->vertexCount();
  auto merged = g->GetComponent<MeshCombiner>()->Combine(nullptr);
  ASSERT_EQ(merged->vertexCount(), 300 * each);
  // Guards the test itself: with fewer vertices, 16-bit indices would pass too.
  ASSERT_GT(merged->vertexCount(), 65535);
  uint32_t most = 0;
  for (uint32_t i : merged->triangles()) most = std::max(most, i);
  // The highest index should be 97,499; cut to 16 bits it would become 31,963.
  EXPECT_EQ(most, uint32_t(merged->vertexCount() - 1));
  // The last triangle belongs to the last sphere, 897 units along x.
  const auto& t = merged->triangles();
  // The radius is 0.5, so 0.51 leaves a little slack yet excludes the neighbour at 894. A wrapped
  // index such as 31,963 would land on sphere 98, at x = 294.
  for (size_t k = t.size() - 3; k < t.size(); ++k) EXPECT_NEAR(merged->vertices()[t[k]].x, 897, 0.51f);
  // Looser than the 1e-4 used for small boxes, as neighbouring floats near 897 are already about
  // 6e-5 apart.
  EXPECT_NEAR(merged->bounds().max().x, 897.5f, 1e-3f);
}

}  // namespace
