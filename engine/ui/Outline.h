#pragma once
// An outline: a kind of drop shadow drawn four times, moved by (±x, ±y) of `effectDistance`.
#include "engine/ui/Shadow.h"

namespace cw {

class Outline : public Shadow {
 public:
  int CopyCount() const override { return 4; }
  Vec2 CopyOffset(int i) const override;
  static void Describe(TypeBuilder<Outline>& d);
};

}  // namespace cw
