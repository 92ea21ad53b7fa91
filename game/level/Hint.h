#pragma once
// Tutorial hints: small interface pieces shown the first time the player meets a
// situation, each at most once until its mark is cleared, one at a time; requests
// made while one shows wait until its piece says it is done. The marks live in the
// persistent store under "showedHints" followed by the hint number.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class GameObject;
class Template;

class Hint : public Component {
 public:
  std::vector<std::shared_ptr<const Template>> hints;

  // All act on the scene's hint component and do nothing without one or without hints.
  static void ShowHint(int idx);
  static void ClearHint(int idx);
  static void LockHint(int idx);
  static void ClearAllHints();

  static Hint* Current() { return instance.Get(); }
  const std::vector<bool>& showedHints() const { return showedHints_; }
  bool showingNow() const { return showingNow_; }
  // Requests waiting for the piece on screen, by hint number.
  const std::vector<int>& queued() const { return queued_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<Hint>& d);

 private:
  void PrepareToNext(int);
  struct Ready {
    Ref<GameObject> root;
    bool active = true;  // as the piece was authored
  };
  // The piece of hint n built ahead, switched on (null when there is none).
  GameObject* TakeReady(size_t n);
  // A piece built under the hint now; `ahead` keeps its authored flag while it waits switched off.
  GameObject* Build(const Template& piece, Ready* ahead = nullptr);
  // The operations as event lists and animation events call them.
  void ShowHintOp(int idx) { ShowHint(idx); }
  void ClearHintOp(int idx) { ClearHint(idx); }
  void LockHintOp(int idx) { LockHint(idx); }
  void ClearAllHintsOp() { ClearAllHints(); }
  // The hint number for idx, or -1 (no hints, or a negative number).
  int Reduce(int idx) const;

  std::vector<bool> showedHints_;
  bool showingNow_ = false;
  std::vector<int> queued_;
  std::vector<Ready> ready_;
  static inline Ref<Hint> instance;
};

}  // namespace cw
