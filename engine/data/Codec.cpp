/*
 * Turns authored JSON into plain values when a file loads, and rejects what does not fit through
 * the LoadContext, whose Expected and Fail do not return. The codecs call the parsing functions
 * here for numbers, colours, object references and asset paths, and the setters they build keep
 * only the results. CompileFields runs the required and count checks on a field's raw JSON, then
 * swaps layer names for numbers, and only then lets the field's codec read it.
 */
#include "engine/data/Codec.h"

#include <cstdio>
#include <cstdlib>

namespace cw {

float ParseFloat(const Json& j, LoadContext& c) {
  if (!j.is_number()) c.Expected("a number", j);
  double d = j.get<double>();
  // Compared as a double, before narrowing: 1e39 is finite here and would pass isfinite alone.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    c.Expected("a finite number no larger than 3.4e38", j);
  return static_cast<float>(d);
}

namespace {
std::string NumberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}
}  // namespace

void CheckNumbersWithin(const Json& j, LoadContext& c, double min, double max) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // Both bounds are allowed, and the negated form makes a NaN fail too.
    if (!(d >= min && d <= max)) c.Expected("a number from " + NumberText(min) + " to " + NumberText(max), j);
    return;
  }
  if (!j.is_array()) return;
  for (size_t i = 0; i < j.size(); ++i) {
    auto s = c.At(i);
    CheckNumbersWithin(j[i], c, min, max);
  }
}

Color Codec<Color>::Parse(const Json& j, LoadContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Digits are checked up front because strtol would accept a sign or stop quietly at a bad
    // character.
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
               s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) c.Expected("a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
    // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1.
    auto byte = [&](size_t at) { return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  auto a = ParseFloats<4>(j, c, "a colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"", 3);
  // With three items a[3] is still 0, which would make the colour transparent, so the item count
  // decides the alpha.
  return {a[0], a[1], a[2], j.size() == 4 ? a[3] : 1.0f};
}

int CompileObjectRef(const Json& j, LoadContext& c, const std::type_index* componentType, std::string_view typeName) {
  // -1 is returned for null alone, since an unresolved key fails below; the Ref setters turn it
  // into nullptr.
  if (j.is_null()) return -1;
  if (!j.is_string()) c.Expected("the id or path of an object in this file, or null", j);
  if (!c.objects()) c.Fail("object references are not possible in this file");
  std::string key = j.get<std::string>();
  int idx = c.objects()->Resolve(key);
  if (idx < 0) c.Fail("no object with id or path \"" + key + "\" in this file");
  if (componentType) {
    bool found = false;
    // IsA lets a component derived from the wanted type satisfy the reference.
    for (const TypeDesc* t : c.objects()->nodes[static_cast<size_t>(idx)].types) found |= t->IsA(*componentType);
    if (!found) c.Fail("object \"" + key + "\" has no " + std::string(typeName) + " component");
  }
  return idx;
}

std::string CompileAssetPath(const Json& j, LoadContext& c) {
  if (j.is_null()) return {};
  if (!j.is_string()) c.Expected("an asset path or null", j);
  std::string error;
  std::string path = Assets::Normalize(j.get<std::string>(), &error);
  // Normalize's empty result is an error, so an empty return from here means null and the codec
  // loads nothing.
  if (path.empty()) c.Fail(error);
  return path;
}

void CheckRequired(const Json& value, LoadContext& c, std::string_view typeName, const std::string& field, bool nonEmpty,
                   const std::string& expected) {
  std::string needs = " (" + std::string(typeName) + " needs \"" + field + "\")";
  if (value.is_null()) c.Expected(expected + needs, value);
  // A value of the wrong kind passes, leaving the field's codec to report it.
  if (!value.is_array()) return;
  if (nonEmpty && value.empty()) c.Expected("at least one item" + needs, value);
  for (size_t i = 0; i < value.size(); ++i)
    if (value[i].is_null()) {
      auto s = c.At(i);
      c.Expected(expected + " (" + std::string(typeName) + " needs every item of \"" + field + "\")", value[i]);
    }
}

Json LayerNumbers(const Json& value, LoadContext& c) {
  if (value.is_string()) return ParseLayer(value, c);
  if (!value.is_array()) return value;
  Json out = Json::array();
  for (size_t i = 0; i < value.size(); ++i) {
    auto scope = c.At(i);
    // Only strings are replaced; other items are copied for the field's codec to judge.
    out.push_back(value[i].is_string() ? Json(ParseLayer(value[i], c)) : value[i]);
  }
  return out;
}

int ParseLayer(const Json& value, LoadContext& c) {
  const std::string expected = "a layer from 0 to 31 or a layer's name (" + Registry::LayerNames() + ")";
  if (value.is_string()) {
    if (std::optional<int> layer = Registry::FindLayer(value.get<std::string>())) return *layer;
    c.Expected(expected, value);
  }
  // The int codec takes 3.0 as 3 and rejects 3.5 before the range test.
  const int layer = Codec<int>::Parse(value, c);
  if (layer < 0 || layer > 31) c.Expected(expected, value);
  return layer;
}

void CheckCount(const Json& value, LoadContext& c, std::string_view typeName, const std::string& field, size_t count) {
  if (!value.is_array() || value.size() == count) return;
  std::string n = std::to_string(count);
  c.Expected(n + " items (" + std::string(typeName) + " needs " + n + " in \"" + field + "\")", value);
}

void FailMissing(LoadContext& c, std::string_view typeName, const std::string& field, bool list, bool nonEmpty,
                 const std::string& expected, size_t count) {
  // count is tested before nonEmpty because Count sets both; 0 means no fixed length.
  std::string what = !list     ? expected
                     : count   ? "a list of " + std::to_string(count) + " items, each " + expected
                     : nonEmpty ? "a list of at least one item, each " + expected
                                : "a list, each item " + expected;
  c.Fail(std::string(typeName) + " needs \"" + field + "\": expected " + what + ", got nothing");
}

void FailAsset(LoadContext& c, const std::string& path, const DataError& inner) {
  // The inner message is kept whole, so nested assets read as a chain from the referring field to
  // the cause.
  c.Fail("asset \"" + path + "\" could not be loaded: " + inner.what());
}

}  // namespace cw
