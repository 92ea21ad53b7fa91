#include "engine/scene/Ref.h"

namespace cw {

namespace {
std::vector<uint32_t>& FreeList() {
  static std::vector<uint32_t> list;
  return list;
}
}  // namespace

uint32_t HandleTable::Acquire(Handled* target) {
  if (slots_ == nullptr) slots_ = new std::vector<Slot>(1);  // index 0 is the empty reference
  auto& slots = *slots_;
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
  auto& s = (*slots_)[index];
  s.target = nullptr;
  ++s.generation;  // every Ref holding the old generation now reads as empty
  if (s.generation == 0) s.generation = 1;
  FreeList().push_back(index);
}

}  // namespace cw
