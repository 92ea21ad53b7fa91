#include "engine/scene/Ref.h"

namespace cw {

namespace {
std::vector<uint32_t>& FreeList() {
  static std::vector<uint32_t> list;
  return list;
}
}  // namespace

std::vector<HandleTable::Slot>& HandleTable::Slots() {
  static std::vector<Slot> slots(1);  // index 0 is the empty reference
  return slots;
}

uint32_t HandleTable::Acquire(Handled* target) {
  auto& slots = Slots();
  auto& freeList = FreeList();
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].target = target;
  return index;
}

void HandleTable::Release(uint32_t index) {
  auto& s = Slots()[index];
  s.target = nullptr;
  ++s.generation;  // every Ref holding the old generation now reads as empty
  if (s.generation == 0) s.generation = 1;
  FreeList().push_back(index);
}

}  // namespace cw
