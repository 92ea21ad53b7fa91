// Data files: templates and scenes, reference remapping, event lists from data,
// and one case per kind of data error, each naming the file and the place in it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/anim/Curve.h"
#include "engine/data/RecordCodec.h"
#include "engine/data/Template.h"
#include "engine/physics/LayerCollisions.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Scene.h"
#include "game/core/GameLayers.h"

using namespace cw;

namespace {

// Checks the data loader by writing JSON files into a temporary folder, loading one as a template
// through Assets, and looking at either the objects built in the engine's scene or the text of the
// error. The small component and record types here describe their fields and operations to the
// loader, and the JSON then names components by type. The files must be written before Load, which
// empties the asset cache and reads them anew. Failing inputs are rows of one table run by a
// parameterised test, while inputs that must load have tests of their own. The curve test needs
// neither files nor an engine.
enum class Mode { Average, Minimum, Maximum };

}  // namespace

// These are the strings accepted in JSON for a Mode, and the BadEnum case expects an error to list
// them in this order.
CW_ENUM_NAMES(Mode, "Average", "Minimum", "Maximum");

namespace {

// A record lives in a JSON file of its own and is shared by the components that name its path. The
// loading test writes 9 for tiles rather than the default 4, so a field left unread would show.
struct LevelRecord {
  static constexpr const char* kRecordName = "LevelRecord";
  int tiles = 4;
  std::string label;
  std::vector<int> pads;
  static void Describe(TypeBuilder<LevelRecord>& d) {
    d.Field("tiles", &LevelRecord::tiles).Field("label", &LevelRecord::label).Field("pads", &LevelRecord::pads);
  }
};

// Gives the loader many kinds of field to fill, and logs each operation called on it so that a
// test can compare the calls and their order.
class Holder : public Component {
 public:
  float speed = 1;
  int count = 0;
  bool flag = false;
  std::string text;
  Vec3 offset{0};
  Color tint;
  Quat turn{1, 0, 0, 0};
  Mode mode = Mode::Average;
  AnimationCurve curve;
  // A Ref is written in JSON as an object's id or path, and for a Ref to a component the object
  // found must carry that component. The shared pointers below are written as asset paths instead.
  Ref<GameObject> other;
  Ref<Holder> peer;
  std::vector<Ref<GameObject>> list;
  std::shared_ptr<const LevelRecord> level;
  std::shared_ptr<const Template> prefab;
  EventList events;

  // Left out of Describe, so it is not one of the fields a file can set; the operations below fill
  // it.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void SetFlag(bool v) { calls.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  void SetCount(int v) { calls.push_back("SetCount " + std::to_string(v)); }
  // std::to_string prints six decimals, so 1.5 becomes "1.500000" and the first four characters
  // leave "1.50".
  void SetSpeed(float v) { calls.push_back("SetSpeed " + std::to_string(v).substr(0, 4)); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  // A null object is logged as "null" instead of being dereferenced.
  void Point(GameObject* o) { calls.push_back("Point " + (o ? o->name() : std::string("null"))); }

  // Each string is the key or operation name as written in JSON, and a key not bound here is
  // reported as an unknown field. An operation's parameter type decides which "arg" is accepted:
  // true for SetCount is refused because a whole number is expected.
  static void Describe(TypeBuilder<Holder>& d) {
    d.Field("speed", &Holder::speed).Field("count", &Holder::count).Field("flag", &Holder::flag);
    d.Field("text", &Holder::text).Field("offset", &Holder::offset).Field("tint", &Holder::tint);
    d.Field("turn", &Holder::turn).Field("mode", &Holder::mode).Field("curve", &Holder::curve);
    d.Field("other", &Holder::other).Field("peer", &Holder::peer).Field("list", &Holder::list);
    d.Field("level", &Holder::level).Field("prefab", &Holder::prefab).Field("events", &Holder::events);
    d.Op("Ping", &Holder::Ping).Op("SetFlag", &Holder::SetFlag).Op("SetCount", &Holder::SetCount);
    d.Op("SetSpeed", &Holder::SetSpeed).Op("Say", &Holder::Say).Op("Point", &Holder::Point);
  }
};
CW_TEST_COMPONENT(Holder);

// Has no fields or operations. The error cases use it where an object must carry a component that
// is not a Holder.
class Plain : public Component {
 public:
  static void Describe(TypeBuilder<Plain>&) {}
};
CW_TEST_COMPONENT(Plain);

struct TileList {
  static constexpr const char* kRecordName = "TileList";
  std::vector<std::shared_ptr<const Template>> tiles;
  // On a list, Required refuses a missing key and also a null item. The error speaks of
  // "TileList", the record name given above.
  static void Describe(TypeBuilder<TileList>& d) { d.Field("tiles", &TileList::tiles).Required(); }
};

// A component that cannot work without its references, nor without a Holder in its scene.
class Needy : public Component {
 public:
  std::shared_ptr<const Template> tile;
  std::vector<std::shared_ptr<const TileList>> lists;
  Ref<GameObject> target;
  std::vector<int> pair;
  static void Describe(TypeBuilder<Needy>& d) {
    // The Holder may sit on another object: the accepted scene below has it on a separate one.
    // When it is missing, the error points at the component's "type", or at the "template" entry
    // if the Needy came in through a template.
    d.Needs<Holder>();
    // Each modifier applies to the field named just before it. Required refuses null or a missing
    // key for tile; NonEmpty refuses a missing list, an empty one and a null item.
    d.Field("tile", &Needy::tile).Required().Field("lists", &Needy::lists).NonEmpty();
    // With no modifier the field is optional, and kNeedy leaves it out.
    d.Field("target", &Needy::target);
    // The list must hold exactly two items: one, three or no list at all is an error.
    d.Field("pair", &Needy::pair).Count(2);
  }
};
CW_TEST_COMPONENT(Needy);

// Members are destroyed in reverse order, so the engine goes before the folder it was configured
// with.
struct DataFixture : ::testing::Test {
  cwtest::TempDir dir;
  std::unique_ptr<Engine> engine;
  void SetUp() override { engine = std::make_unique<Engine>(cwtest::TestConfig(dir.path())); }
  // Emptying the cache first makes a file rewritten under the same path be read again, which the
  // layer test relies on in its loop. A failed load gives null, with the explanation in error when
  // the caller passes a string.
  std::shared_ptr<const Template> Load(const std::string& path, std::string* error = nullptr) {
    Assets::Clear();
    return Assets::TryLoad<const Template>(path, error);
  }
};

// Two copies are made from one template, because a reference that wrongly kept pointing into the
// first copy would go unnoticed with a single one.
TEST_F(DataFixture, AllFieldKindsLoadAndReferencesPointAtTheNewCopies) {
  dir.Write("levels/one.json", R"({"tiles": 9, "label": "first", "pads": [1, 2]})");
  dir.Write("prefab.json", R"({"name": "Prefab"})");
  dir.Write("car.json", R"(
    // comments are allowed
    {
      "name": "Car", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
      "components": [{
        "type": "Holder", "speed": 2.5, "count": 3, "flag": true, "text": "hi",
        "offset": [1, 0, -1], "tint": "#ff000080", "turn": [0, 0, 90], "mode": "Maximum",
        "curve": [[0, 0], [1, 10, 0, 0]],
        "other": "wheel", "peer": "Car/Body", "list": ["wheel", null],
        "level": "levels/one.json", "prefab": "prefab.json"
      }],
      "children": [
        {"name": "Wheel", "id": "wheel", "active": false},
        {"name": "Body", "layer": 5, "components": [{"type": "Holder", "other": "Car"}]}
      ]
    })");
  auto t = Load("car.json");
  ASSERT_TRUE(t);
  GameObject* a = t->Instantiate(engine->scene());
  GameObject* b = t->Instantiate(engine->scene());
  Holder* h = a->GetComponent<Holder>();
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->count, 3);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "hi");
  EXPECT_EQ(h->offset, Vec3(1, 0, -1));
  // The last two hex digits of "#ff000080" are alpha: 0x80 is 128, so about 0.502.
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(h->mode, Mode::Maximum);
  // With flat tangents the curve from 0 to 10 is at 5 halfway. The first key is written without
  // tangents, and the result holds only if they count as zero, since a slope m there would add
  // 0.125 m.
  EXPECT_FLOAT_EQ(h->curve.Evaluate(0.5f), 5);
  // Turning 90 degrees about y swings the forward direction onto +x.
  EXPECT_NEAR(a->transform().forward().x, 1, 1e-5);
  // A single number for "scale" fills all three axes.
  EXPECT_EQ(a->transform().localScale(), Vec3(2));
  EXPECT_EQ(h->level->tiles, 9);
  EXPECT_EQ(h->level->pads, (std::vector<int>{1, 2}));
  EXPECT_EQ(h->prefab->rootName(), "Prefab");

  // The wheel is authored inactive, so this also depends on Find reaching inactive children.
  GameObject* wheelA = a->transform().Find("Wheel") ? &a->transform().Find("Wheel")->gameObject() : nullptr;
  GameObject* bodyA = &a->transform().Find("Body")->gameObject();
  // "wheel" is the object's id while its name is "Wheel", so this reference is resolved through
  // the id.
  EXPECT_EQ(h->other.Get(), wheelA);
  EXPECT_FALSE(wheelA->activeSelf());
  EXPECT_EQ(bodyA->layer(), 5);
  // The path "Car/Body" begins with the root's own name. It leads to an object, and the Ref then
  // holds that object's Holder.
  EXPECT_EQ(h->peer.Get(), bodyA->GetComponent<Holder>());
  // References also work upwards, from a child to the root that contains it.
  EXPECT_EQ(bodyA->GetComponent<Holder>()->other.Get(), a);
  // The null item keeps its place as an empty reference, so the list still has two entries.
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[0].Get(), wheelA);
  EXPECT_FALSE(h->list[1]);
  // The second copy points at its own children, not the first copy's.
  EXPECT_EQ(b->GetComponent<Holder>()->other.Get(), &b->transform().Find("Wheel")->gameObject());
  // Calls Assets directly, because the fixture's Load would empty the cache first and the same
  // pointer could not be expected back.
  EXPECT_EQ(Assets::Load<const Template>("car.json").get(), t.get()) << "templates are shared assets";
}

// The target is found by its id "t", and the last event's object argument by the name "Source".
// The whole log is compared, so the events must also run in the order they are listed.
TEST_F(DataFixture, EventListCallsOperationsWithEachArgumentKind) {
  dir.Write("scene.json", R"({"objects": [
    {"name": "Target", "id": "t", "components": [{"type": "Holder"}]},
    {"name": "Source", "components": [{"type": "Holder", "events": [
      {"target": "t", "component": "Holder", "op": "Ping"},
      {"target": "t", "component": "Holder", "op": "SetFlag", "arg": true},
      {"target": "t", "component": "Holder", "op": "SetCount", "arg": 4},
      {"target": "t", "component": "Holder", "op": "SetSpeed", "arg": 1.5},
      {"target": "t", "component": "Holder", "op": "Say", "arg": "hello"},
      {"target": "t", "component": "Holder", "op": "Point", "arg": "Source"}
    ]}]}
  ]})");
  auto t = Load("scene.json");
  ASSERT_TRUE(t);
  t->InstantiateScene(engine->scene());
  Holder* target = engine->scene().Find("Target")->GetComponent<Holder>();
  engine->scene().Find("Source")->GetComponent<Holder>()->events.Raise();
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Ping", "SetFlag true", "SetCount 4", "SetSpeed 1.50", "Say hello",
                                                     "Point Source"}));
}

// Both expectations are looked for as parts of the error text, so where may leave out the line and
// column and give just the pointer, as in "at /components/0/count".
struct ErrorCase {
  std::string name;
  std::string text;     // contents of bad.json
  std::string where;    // expected "bad.json:<line>:<col>: at <pointer>"
  std::string message;  // expected part of the explanation
  std::vector<std::pair<std::string, std::string>> files = {};  // more files the case refers to
};

// GoogleTest picks this up when it prints a parameter; without it a struct is shown as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class DataErrors : public DataFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DataErrors, NameFilePlaceAndExpectation) {
  // Bad on purpose, but read just by the case that names it. The string "x" starts at column 11,
  // which is the place that case expects.
  dir.Write("levels/bad.json", R"({"tiles": "x"})");
  dir.Write("tile.json", R"({"name": "Tile"})");
  dir.Write("lists/good.json", R"({"tiles": ["tile.json"]})");
  dir.Write("lists/nulltile.json", "{\"tiles\": [\"tile.json\",\n  null]}");
  for (auto& [path, text] : GetParam().files) dir.Write(path, text);
  dir.Write("bad.json", GetParam().text);
  std::string error;
  auto t = Load("bad.json", &error);
  EXPECT_FALSE(t);
  // The error text is cut to 2000 characters in the failure message, as some inputs run to
  // hundreds of thousands.
  EXPECT_NE(error.find(GetParam().where), std::string::npos) << error.substr(0, 2000);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error.substr(0, 2000);
}

// Repeats open and close depth times around inner: "[", "", "]" and 3 give "[[[]]]". A depth of 0
// gives inner alone.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// A chain of templates, each placing the next.
std::vector<std::pair<std::string, std::string>> TemplateChain(int length) {
  std::vector<std::pair<std::string, std::string>> files;
  // File i places file i + 1 and the last places nothing, so a length of 40 gives chain/0.json to
  // chain/39.json with no broken link. Depth is then the one reason to refuse the chain.
  for (int i = 0; i < length; ++i)
    files.emplace_back("chain/" + std::to_string(i) + ".json",
                       i + 1 < length ? R"({"children": [{"template": "chain/)" + std::to_string(i + 1) + R"(.json"}]})"
                                      : std::string(R"({"name": "Last"})"));
  return files;
}

// A valid Needy without its braces, so a row can append another key. Rows that append a second
// "lists" or "pair" rely on the later of two equal keys being the one that counts.
const std::string kNeedy = R"("type": "Needy", "tile": "tile.json", "lists": ["lists/good.json"], "pair": [1, 2])";

// Places count from 1 and point at the value, not its key: in UnknownField the second line is a
// space, "sped", a colon and a space, so the 2 stands at column 10. The number rows cover two
// limits: 1e999 is too large even for a double, while 1e39 fits a double but not a float, whose
// largest value is about 3.4e38.
std::vector<ErrorCase> ErrorCases() {
  // The depth rows meet three limits. For the arrays, the outer object is level 1 and the first
  // bracket, at column 24, is level 2, so column 279 opens level 257, one past 256. Seventy nested
  // children make just 141 JSON levels, so the limit of 64 objects reports them. In the chain
  // bad.json is the first asset and chain/30.json the 32nd, so the error appears where that file
  // asks for chain/31.json.
  return {
      {"InvalidJson", "{\n  \"name\": \"x\",\n  \"components\": [,]\n}", "bad.json:3:", "invalid JSON"},
      {"UnknownComponent", "{\n  \"components\": [\n    {\"type\": \"Nope\"}\n  ]\n}",
       "bad.json:3:14: at /components/0/type", "unknown component type \"Nope\""},
      {"UnknownField", "{\"components\": [{\"type\": \"Holder\",\n \"sped\": 2}]}",
       "bad.json:2:10: at /components/0/sped", "unknown field \"sped\" of Holder"},
      {"WrongType", "{\"components\": [{\"type\": \"Holder\", \"count\": \"three\"}]}", "at /components/0/count",
       "expected a whole number, got the string \"three\""},
      {"WrongVectorSize", "{\"components\": [{\"type\": \"Holder\", \"offset\": [1, 2]}]}", "at /components/0/offset",
       "expected [x, y, z]"},
      {"BadEnum", "{\"components\": [{\"type\": \"Holder\", \"mode\": \"Most\"}]}", "at /components/0/mode",
       "one of \"Average\", \"Minimum\", \"Maximum\""},
      {"DanglingReference", "{\"components\": [{\"type\": \"Holder\", \"other\": \"ghost\"}]}", "at /components/0/other",
       "no object with id or path \"ghost\""},
      {"ReferenceToMissingComponent",
       "{\"name\": \"Root\", \"components\": [{\"type\": \"Holder\", \"peer\": \"Root/Kid\"}], \"children\": [{\"name\": "
       "\"Kid\", \"components\": [{\"type\": \"Plain\"}]}]}",
       "at /components/0/peer", "object \"Root/Kid\" has no Holder component"},
      {"MissingAsset", "{\"components\": [{\"type\": \"Holder\", \"level\": \"levels/none.json\"}]}",
       "at /components/0/level", "asset \"levels/none.json\" could not be loaded"},
      {"BadFieldInsideAsset", "{\"components\": [{\"type\": \"Holder\", \"level\": \"levels/bad.json\"}]}",
       "levels/bad.json:1:11: at /tiles", "expected a whole number"},
      {"PathOutsideAssets", "{\"components\": [{\"type\": \"Holder\", \"prefab\": \"../etc/passwd\"}]}",
       "at /components/0/prefab", "inside the assets folder"},
      {"EventOperationMissing",
       "{\"id\": \"bad\", \"components\": [{\"type\": \"Holder\", \"events\": [{\"target\": \"bad\", \"component\": "
       "\"Holder\", \"op\": \"Pong\"}]}]}",
       "at /components/0/events/0/op", "Holder has no operation \"Pong\""},
      {"EventArgumentWrongType",
       "{\"id\": \"bad\", \"components\": [{\"type\": \"Holder\", \"events\": [{\"target\": \"bad\", \"component\": "
       "\"Holder\", \"op\": \"SetCount\", \"arg\": true}]}]}",
       "at /components/0/events/0/arg", "expected a whole number, got the bool true"},
      {"EventTargetLacksComponent",
       "{\"id\": \"bad\", \"components\": [{\"type\": \"Holder\", \"events\": [{\"target\": \"bad\", \"component\": "
       "\"Plain\", \"op\": \"Ping\"}]}]}",
       "at /components/0/events/0/target", "has no Plain component"},
      {"UnknownObjectKey", "{\"name\": \"x\", \"postion\": [0, 0, 0]}", "at /postion", "unknown key \"postion\""},
      {"DuplicateId", "{\"id\": \"a\", \"children\": [{\"id\": \"a\"}]}", "at /children/0/id", "used by no other object"},

      // Numbers: nothing authored may stand for infinity.
      {"NumberOverflow", "{\"components\": [{\"type\": \"Holder\",\n \"speed\": 1e999}]}",
       "bad.json:2:11: at /components/0/speed", "expected a finite number, got 1e999"},
      {"NumberOverflowInAList", "{\"name\": \"x\",\n \"position\": [0, -1e999, 0]}", "bad.json:2:18: at /position/1",
       "expected a finite number, got -1e999"},
      {"NumberOverflowInAFieldLeftUnread", "{\"name\": \"x\", \"postion\": 1e400}", "bad.json:1:26: at /postion",
       "expected a finite number"},
      {"FloatOutOfRange", "{\"components\": [{\"type\": \"Holder\", \"speed\": 1e39}]}", "at /components/0/speed",
       "expected a finite number no larger than 3.4e38, got the number 1e+39"},
      {"FloatOutOfRangeInAVector", "{\"components\": [{\"type\": \"Holder\", \"offset\": [0, -4e38, 0]}]}",
       "at /components/0/offset/1", "expected a finite number no larger than 3.4e38"},
      {"FloatOutOfRangeInAPose", "{\"name\": \"x\", \"scale\": 1e39}", "at /scale", "expected a finite number"},

      // References a component cannot work without.
      {"RequiredReferenceNull", "{\"components\": [{\"type\": \"Needy\", \"lists\": [\"lists/good.json\"],\n \"tile\": null}]}",
       "bad.json:2:10: at /components/0/tile", "expected an asset path (Needy needs \"tile\"), got null"},
      {"RequiredReferenceMissing", R"({"components": [{"type": "Needy", "lists": ["lists/good.json"]}]})",
       "bad.json:1:17: at /components/0:", "Needy needs \"tile\": expected an asset path, got nothing"},
      {"NonEmptyListEmpty", "{\"components\": [{" + kNeedy + ", \"lists\": []}]}", "at /components/0/lists",
       "expected at least one item (Needy needs \"lists\"), got an array of 0"},
      {"NonEmptyListMissing", R"({"components": [{"type": "Needy", "tile": "tile.json"}]})", "at /components/0:",
       "Needy needs \"lists\": expected a list of at least one item, each an asset path, got nothing"},
      {"NonEmptyListNullItem", "{\"components\": [{" + kNeedy + ", \"lists\": [\"lists/good.json\", null]}]}",
       "at /components/0/lists/1", "expected an asset path (Needy needs every item of \"lists\"), got null"},
      {"CountedListShort", "{\"components\": [{" + kNeedy + ", \"pair\": [1]}]}", "at /components/0/pair",
       "expected 2 items (Needy needs 2 in \"pair\"), got an array of 1"},
      {"CountedListLong", "{\"components\": [{" + kNeedy + ", \"pair\": [1, 2, 3]}]}", "at /components/0/pair",
       "expected 2 items (Needy needs 2 in \"pair\"), got an array of 3"},
      {"CountedListMissing", R"({"components": [{"type": "Needy", "tile": "tile.json", "lists": ["lists/good.json"]}]})",
       "at /components/0:", "Needy needs \"pair\": expected a list of 2 items, each "},
      {"RequiredListNullItemInsideARecord", "{\"components\": [{" + kNeedy + ", \"lists\": [\"lists/nulltile.json\"]}]}",
       "lists/nulltile.json:2:3: at /tiles/1", "(TileList needs every item of \"tiles\"), got null"},
      {"RequiredListMissingInsideARecord", "{\"components\": [{" + kNeedy + ", \"lists\": [\"lists/empty.json\"]}]}",
       "lists/empty.json:1:1: at /:", "TileList needs \"tiles\": expected a list, each item an asset path, got nothing",
       {{"lists/empty.json", "{}"}}},
      {"NeededComponentMissingFromTheScene",
       "{\"objects\": [{\"name\": \"Plain\", \"components\": [{\"type\": \"Plain\"}]},\n {\"name\": \"N\", \"components\": "
       "[{" + kNeedy + "}]}]}",
       "bad.json:2:40: at /objects/1/components/0/type",
       "Needy needs a Holder in its scene: expected an object with a Holder component, found none"},
      {"NeededComponentMissingFromASceneThatPlacesATemplate",
       "{\"objects\": [{\"name\": \"Plain\"},\n {\"template\": \"needy.json\"}]}", "bad.json:2:15: at /objects/1/template",
       "Needy (in needy.json) needs a Holder in its scene",
       {{"needy.json", "{\"name\": \"Wrapper\", \"children\": [{\"components\": [{" + kNeedy + "}]}]}"}}},

      // Nesting deep enough to exhaust the stack of a recursive reader.
      {"ChildrenTenThousandDeep", Nested(R"({"children": [)", "{}", "]}", 10000), "bad.json:1:",
       "expected at most 256 levels of nested arrays and objects"},
      {"ArraysHundredThousandDeep", "{\"name\": \"x\", \"scale\": " + Nested("[", "", "]", 100000) + "}",
       "bad.json:1:279: at /scale/0/0/0", "expected at most 256 levels of nested arrays and objects"},
      {"ChildrenSeventyDeep", Nested(R"({"children": [)", "{}", "]}", 70), "bad.json:1:",
       "expected objects nested at most 64 levels deep"},
      {"TemplatesPlacingTemplatesFortyDeep", R"({"children": [{"template": "chain/0.json"}]})",
       "chain/30.json:1:28: at /children/0/template: asset \"chain/31.json\" could not be loaded: chain/31.json:", "expected assets referring to one another at most 32 deep",
       TemplateChain(40)},
  };
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DataErrors, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& c) { return c.param.name; });

// The counterpart of the error cases: it shows that the checks do not refuse valid data close to
// the limits.
TEST_F(DataFixture, RequiredFieldsGivenLoadAndDeepButSaneNestingIsAccepted) {
  dir.Write("tile.json", R"({"name": "Tile"})");
  dir.Write("lists/good.json", R"({"tiles": ["tile.json"]})");
  // The first object is there to supply the Holder that Needy needs. N, the 60 nested objects and
  // the innermost empty one make 62 levels of objects, just within the 64 allowed.
  dir.Write("scene.json", "{\"objects\": [{\"components\": [{\"type\": \"Holder\"}]}, {\"name\": \"N\", \"components\": [{" + kNeedy +
                              "}], \"children\": [" + Nested(R"({"children": [)", "{}", "]}", 60) + "]}]}");
  std::string error;
  auto t = Load("scene.json", &error);
  ASSERT_TRUE(t) << error;
  t->InstantiateScene(engine->scene());
  Needy* n = engine->scene().Find("N")->GetComponent<Needy>();
  ASSERT_TRUE(n);
  EXPECT_EQ(n->tile->rootName(), "Tile");
  ASSERT_EQ(n->lists.size(), 1u);
  EXPECT_EQ(n->lists[0]->tiles.size(), 1u);
}

// The first object in bad.json is valid and the second is not, since 1.5 is no whole number for
// count. A loader that created objects while still reading would leave "A" behind in the scene.
TEST_F(DataFixture, ARejectedSceneLeavesTheRunningSceneAlone) {
  dir.Write("scenes.json", R"({"scenes": ["good.json", "bad.json"]})");
  dir.Write("good.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Holder"}]}]})");
  dir.Write("bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Holder"}]},
                                        {"name": "B", "components": [{"type": "Holder", "count": 1.5}]}]})");
  // The list gives each scene its index: 0 is good.json and 1 is bad.json.
  ASSERT_TRUE(engine->LoadSceneList(nullptr));
  ASSERT_TRUE(engine->LoadSceneNow(0));
  cwtest::LogCapture log;
  std::string error;
  EXPECT_FALSE(engine->LoadSceneNow(1, &error));
  EXPECT_NE(error.find("bad.json:2:"), std::string::npos) << error;
  EXPECT_NE(engine->scene().Find("Keep"), nullptr);
  EXPECT_EQ(engine->scene().Find("A"), nullptr) << "nothing of a rejected file enters the scene";
}

// Keys written beside "template" replace the template's own name and position, while its
// components come through unchanged.
TEST_F(DataFixture, NestedTemplatesAndSceneWideCreationOrder) {
  dir.Write("wheel.json", R"({"name": "Wheel", "components": [{"type": "Holder", "count": 7}]})");
  dir.Write("scene.json", R"({"objects": [
    {"name": "Car", "children": [{"template": "wheel.json", "name": "FrontWheel", "position": [1, 0, 2]}]},
    {"template": "wheel.json"}
  ]})");
  auto t = Load("scene.json");
  ASSERT_TRUE(t);
  t->InstantiateScene(engine->scene());
  GameObject* front = engine->scene().Find("Car/FrontWheel");
  ASSERT_TRUE(front);
  EXPECT_TRUE(front->activeInHierarchy());
  EXPECT_EQ(front->GetComponent<Holder>()->count, 7);
  // Car has no position of its own, so the wheel's world position equals the one written for it.
  EXPECT_EQ(front->transform().position(), Vec3(1, 0, 2));
  // The first copy was renamed to FrontWheel, so "Wheel" can be only the second, which keeps the
  // template's name.
  EXPECT_NE(engine->scene().Find("Wheel"), nullptr);
}

// Outside the keys the curve holds its end values, both 0 here. With flat tangents the first span
// follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. This point tells the curve from a
// straight line, which at 0.5 would also give 0.5.
TEST(Curve, HermiteBetweenKeysClampedOutside) {
  AnimationCurve c({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, -2, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);  // flat tangents: smoothstep
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(c.Evaluate(3), 0);
  // Runs from value 2 at time 0 to 10 at time 4, a slope of 2, so time 1 gives 4.
  AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
  EXPECT_FLOAT_EQ(line.Evaluate(1), 4);
  // A curve without keys evaluates to 0.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

}  // namespace

namespace {

// A layer can be written as a name or a number, both on an object and inside a component's field.
// The error for an unknown name must list the known ones with their numbers.
TEST_F(DataFixture, LayersAreGivenByNameOrNumberAndAnUnknownNameIsAnError) {
  struct Case {
    const char* name;
    // Pasted into the JSON as it stands, so a name has to bring its own quotes.
    const char* layer;  // the object's "layer" value as written
    const char* pair;   // the LayerCollisions pair as written
    int expectLayer;    // -1: the file is rejected
    std::vector<int> expectPair;
    const char* errorHas;
  } cases[] = {
      {"names", R"("Land")", R"({"a": "TurningParts", "b": "Sensors"})", GameLayers::kLand,
       {GameLayers::kTurningParts, GameLayers::kSensors}, ""},
      {"numbers, as old files give them", "13", R"({"a": 9, "b": 10})", 13, {9, 10}, ""},
      {"an unknown name lists the names", R"("Lnad")", R"({"a": 9, "b": 10})", -1, {}, "Land (13)"},
      {"an unknown name in a pair", "13", R"({"a": "Sensor", "b": 10})", -1, {}, "Sensors (10)"},
      {"a number out of range", "32", R"({"a": 9, "b": 10})", -1, {}, "a layer from 0 to 31"},
  };
  // Every round rewrites the same file, so each load has to start from an empty cache. Copies from
  // earlier rounds are not removed here, which is why the checks go through the object just
  // returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("layered.json", std::string(R"({"name": "L", "layer": )") + c.layer +
                                  R"(, "components": [{"type": "LayerCollisions", "ignore": [)" + c.pair + "]}]}");
    std::string error;
    auto t = Load("layered.json", &error);
    if (c.expectLayer < 0) {
      EXPECT_FALSE(t);
      EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(t) << error;
    GameObject* o = t->Instantiate(engine->scene());
    EXPECT_EQ(o->layer(), c.expectLayer);
    const LayerCollisions* lc = o->GetComponent<LayerCollisions>();
    ASSERT_TRUE(lc);
    ASSERT_EQ(lc->ignore.size(), 1u);
    EXPECT_EQ((std::vector<int>{lc->ignore[0].a, lc->ignore[0].b}), c.expectPair);
  }
}

}  // namespace
