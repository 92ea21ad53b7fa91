#pragma once
// An authored keyframe curve: cubic Hermite between keys, clamped to the first and
// last key outside them. In data: [[time, value], [time, value, inTangent, outTangent], ...]
// (omitted tangents are flat).
#include <functional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace cw {

class LoadContext;
struct InstanceContext;

struct CurveKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  float Evaluate(float time) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float duration() const { return keys_.empty() ? 0 : keys_.back().time - keys_.front().time; }

  static std::function<void(AnimationCurve&, const InstanceContext&)> CompileData(const nlohmann::json& j, LoadContext& c);
  static nlohmann::json WriteData(const AnimationCurve& curve);

 private:
  std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace cw
