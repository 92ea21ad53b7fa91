/*
 * Builds keyframe curves from code or JSON and samples them. The constructor sorts the keys by
 * time, which the binary search in Evaluate depends on. CompileData turns JSON into a setter that
 * copies the finished curve into its target, and WriteData puts out keys in a form CompileData
 * accepts.
 */
#include "engine/anim/Curve.h"

#include <algorithm>

#include "engine/data/Codec.h"

namespace cw {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // The early returns leave t strictly between the first and last key, so a key later than t
  // exists and has one before it. Of two keys at the same time, t on that time starts from the
  // second, which gives a step.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the segment. Linear(0, 0, 2, 10) at
  // t = 1 has slope 5 and s = 0.5, giving 1.25 + 5 - 1.25 = 5.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

std::function<void(AnimationCurve&, const InstanceContext&)> AnimationCurve::CompileData(const Json& j, LoadContext& c) {
  if (!j.is_array()) c.Expected("an array of keys [time, value] or [time, value, inTangent, outTangent]", j);
  std::vector<CurveKey> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    auto s = c.At(i);
    const Json& k = j[i];
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      c.Expected("a key [time, value] or [time, value, inTangent, outTangent]", k);
    auto f = ParseFloats<4>(k, c, "a key", 2);
    if (!keys.empty() && f[0] < keys.back().time) c.Fail("keys must be in order of time");
    keys.push_back({f[0], f[1], f[2], f[3]});
  }
  AnimationCurve curve(std::move(keys));
  return [curve](AnimationCurve& out, const InstanceContext&) { out = curve; };
}

Json AnimationCurve::WriteData(const AnimationCurve& curve) {
  Json a = Json::array();
  for (auto& k : curve.keys_) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return a;
}

}  // namespace cw
