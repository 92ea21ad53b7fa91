/*
 * Sorts root objects by z into a gapless array of bands and switches whole bands between dormant
 * and awake. SetAwakeRange and ClearAwakeRange only record a request; Apply carries it out through
 * Set, which tells the scene. Assign goes by the range already applied, not the one requested. New
 * bands take their state from Wanted, so they agree with their neighbours from the start.
 */
#include "engine/scene/ActivityBands.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace cw {

int32_t ActivityBands::KeyOf(float z) {
  if (!std::isfinite(z)) return 0;
  // Floor, not truncation, keeps the bands even across zero: 31 gives 0, 32 gives 1 and -1 gives
  // -1.
  const float k = std::floor(z / kBandDepth);
  // The clamp keeps the cast in range and never yields INT32_MIN, which Assign reads as having no
  // band.
  return static_cast<int32_t>(std::clamp(k, -1e9f, 1e9f));
}

ActivityBands::Band* ActivityBands::Find(int32_t key) {
  const int64_t i = int64_t{key} - base_;
  return i >= 0 && i < static_cast<int64_t>(bands_.size()) ? &bands_[static_cast<size_t>(i)] : nullptr;
}

ActivityBands::Band& ActivityBands::At(int32_t key) {
  if (bands_.empty()) base_ = key;
  if (key < base_) {
    // With base_ 5 and key 3, two bands go in front for keys 3 and 4. Growth moves the bands, so
    // references taken earlier are no longer valid.
    bands_.insert(bands_.begin(), static_cast<size_t>(base_ - key), Band{});
    for (int32_t k = key; k < base_; ++k) bands_[static_cast<size_t>(k - key)].awake = Wanted(k);
    base_ = key;
  }
  while (static_cast<int64_t>(bands_.size()) <= int64_t{key} - base_) {
    const int32_t k = base_ + static_cast<int32_t>(bands_.size());
    bands_.push_back(Band{});
    bands_.back().awake = Wanted(k);
  }
  return bands_[static_cast<size_t>(key - base_)];
}

bool ActivityBands::Wanted(int32_t key) const { return !applied_ || (key >= appliedLo_ && key <= appliedHi_); }

void ActivityBands::Assign(GameObject& root, float z) {
  const int32_t key = KeyOf(z);
  // Something placed absurdly far from the rest stays awake rather than stretch the bands.
  if (!bands_.empty()) {
    const int64_t last = int64_t{base_} + static_cast<int64_t>(bands_.size()) - 1;
    // With base_ 0, key 65535 still fits and makes exactly kMaxBands bands; 65536 is turned away.
    if (std::max<int64_t>(last, key) - std::min<int64_t>(base_, key) >= kMaxBands) return;
  }
  if (root.bandKey_ == key) return;
  if (root.bandKey_ != INT32_MIN)
    if (Band* old = Find(root.bandKey_)) std::erase(old->roots, Ref<GameObject>(&root));
  root.bandKey_ = key;
  Band& band = At(key);
  band.roots.emplace_back(&root);
  // Born where play is not: it sleeps from now on, before its first frame.
  if (root.dormant() != !band.awake) scene_.SetDormant(root, !band.awake);
}

void ActivityBands::SetAwakeRange(float zMin, float zMax) {
  if (zMin > zMax) std::swap(zMin, zMax);
  hasRange_ = true;
  // Whole bands count: 10 to 70 gives keys 0 to 2, which covers z from 0 up to 96.
  lo_ = KeyOf(zMin);
  hi_ = KeyOf(zMax);
}

void ActivityBands::ClearAwakeRange() { hasRange_ = false; }

void ActivityBands::Set(Band& band, bool awake) {
  if (band.awake == awake) return;
  band.awake = awake;
  std::erase_if(band.roots, [](const Ref<GameObject>& r) { return !r; });
  // By index: a hook woken here may not add roots, but stay safe if one does.
  for (size_t i = 0; i < band.roots.size(); ++i)
    if (GameObject* o = band.roots[i].Get()) scene_.SetDormant(*o, !awake);
}

void ActivityBands::Apply() {
  if (!hasRange_ && applied_) {
    applied_ = false;
    for (Band& b : bands_) Set(b, true);
  } else if (hasRange_ && !applied_) {
    applied_ = true;
    appliedLo_ = lo_;
    appliedHi_ = hi_;
    for (size_t i = 0; i < bands_.size(); ++i) Set(bands_[i], Wanted(base_ + static_cast<int32_t>(i)));
  } else if (hasRange_ && (lo_ != appliedLo_ || hi_ != appliedHi_)) {
    const int32_t oldLo = appliedLo_, oldHi = appliedHi_;
    appliedLo_ = lo_;
    appliedHi_ = hi_;
    // Only the bands of the old and the new range can change; those of neither stay asleep.
    const int32_t first = base_, last = base_ + static_cast<int32_t>(bands_.size()) - 1;
    // Moving from 0..4 to 2..6, this loop puts 0 and 1 to sleep and the next wakes 5 and 6.
    // Clamping to the existing bands keeps Find from returning null.
    for (int32_t k = std::max(oldLo, first); k <= std::min(oldHi, last); ++k) Set(*Find(k), Wanted(k));
    for (int32_t k = std::max(lo_, first); k <= std::min(hi_, last); ++k) Set(*Find(k), true);
  }
}

bool ActivityBands::IsAwake(float z) const {
  const int32_t key = KeyOf(z);
  const int64_t i = int64_t{key} - base_;
  if (i >= 0 && i < static_cast<int64_t>(bands_.size())) return bands_[static_cast<size_t>(i)].awake;
  return Wanted(key);
}

int ActivityBands::dormantBands() const {
  return static_cast<int>(std::count_if(bands_.begin(), bands_.end(), [](const Band& b) {
    // Roots destroyed since the band last changed can linger as empty references until Set drops
    // them, so a band holding only those is not counted.
    return !b.awake && std::any_of(b.roots.begin(), b.roots.end(), [](const Ref<GameObject>& r) { return static_cast<bool>(r); });
  }));
}

}  // namespace cw
