#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/ui/Sprite.h"

namespace cw {

namespace {

// Places of sprites not drawn for this many frames are given up (screens that went away, font
// sizes of an old window size); the look for them runs every kSweepEvery frames.
constexpr uint64_t kMaxAge = 300;
constexpr uint64_t kSweepEvery = 60;

}  // namespace

SpriteAtlas::SpriteAtlas(int pageSize) : pageSize_(std::max(pageSize, 1)) {}

void SpriteAtlas::BeginFrame() {
  ++frame_;
  uploads_.clear();
  if (compactNext_) {
    // Sprites no longer drawn hold room while the frame needs more than one page: start the
    // pages empty, so what is drawn now packs tightly (placed and uploaded again as it comes).
    compactNext_ = false;
    entries_.clear();
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (outlines_[i].empty()) {
        pages_[i] = {};
      } else {
        outlines_[i].assign(1, Span{0, 0, pages_[i].width});
      }
    }
  }
  if (frame_ % kSweepEvery == 0) DropStale();
}

void SpriteAtlas::Clear() {
  entries_.clear();
  pages_.clear();
  outlines_.clear();
  uploads_.clear();
  compactNext_ = false;
}

AtlasPlace SpriteAtlas::Place(const Sprite& sprite) {
  const Sprite& s = sprite.pixels().empty() ? *Sprite::White() : sprite;
  auto [it, added] = entries_.try_emplace(s.id());
  Entry& e = it->second;
  if (added || e.version != s.version()) {
    const bool sameSize = !added && e.width == s.width() && e.height == s.height();
    if (!sameSize) {
      if (!added && e.ownPage) pages_[static_cast<size_t>(e.page)] = {};
      // A packed sprite that changed size leaves its old room unused until the pages compact.
      e.width = s.width();
      e.height = s.height();
      Pack(s, e);
    }
    e.version = s.version();
    const int pad = e.ownPage ? 0 : kPadding;
    uploads_.push_back({e.page, e.x - pad, e.y - pad, pad, &s});
  }
  e.lastUsed = frame_;
  return PlaceOf(e);
}

AtlasPlace SpriteAtlas::PlaceOf(const Entry& e) const {
  const Page& p = pages_[static_cast<size_t>(e.page)];
  const Vec2 size(static_cast<float>(p.width), static_cast<float>(p.height));
  return {e.page, Vec2(static_cast<float>(e.x), static_cast<float>(e.y)) / size,
          Vec2(static_cast<float>(e.width), static_cast<float>(e.height)) / size};
}

void SpriteAtlas::Pack(const Sprite& s, Entry& e) {
  const int w = s.width() + 2 * kPadding, h = s.height() + 2 * kPadding;
  e.ownPage = w > pageSize_ || h > pageSize_;
  if (e.ownPage) {
    e.page = NewPage(s.width(), s.height(), false);
    e.x = e.y = 0;
    return;
  }
  int x = 0, y = 0;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].serial == 0 || outlines_[i].empty()) continue;
    if (PackOn(static_cast<int>(i), w, h, x, y)) {
      e.page = static_cast<int>(i);
      e.x = x + kPadding;
      e.y = y + kPadding;
      return;
    }
  }
  // No room left. When sprites not drawn in this frame hold some of it, the next frame starts
  // the pages afresh (keeping them, so the next overflow finds room); until then a new page
  // takes the overflow.
  for (const auto& [id, other] : entries_)
    if (&other != &e && !other.ownPage && other.lastUsed < frame_) {
      compactNext_ = true;
      break;
    }
  e.page = NewPage(pageSize_, pageSize_, true);
  PackOn(e.page, w, h, x, y);
  e.x = x + kPadding;
  e.y = y + kPadding;
}

// Skyline packing: the block goes where the outline is lowest across its width (then leftmost).
bool SpriteAtlas::PackOn(int page, int w, int h, int& outX, int& outY) {
  std::vector<Span>& o = outlines_[static_cast<size_t>(page)];
  const Page& p = pages_[static_cast<size_t>(page)];
  int bestY = INT_MAX;
  size_t best = o.size();
  for (size_t i = 0; i < o.size(); ++i) {
    if (o[i].x + w > p.width) break;
    int y = 0;
    for (size_t j = i, covered = 0; covered < static_cast<size_t>(w); ++j) {
      y = std::max(y, o[j].y);
      covered += static_cast<size_t>(o[j].width);
    }
    if (y + h <= p.height && y < bestY) {
      bestY = y;
      best = i;
    }
  }
  if (best == o.size()) return false;
  const Span added{o[best].x, bestY + h, w};
  o.insert(o.begin() + static_cast<std::ptrdiff_t>(best), added);
  const int end = added.x + added.width;
  for (size_t j = best + 1; j < o.size() && o[j].x < end;) {
    const int spanEnd = o[j].x + o[j].width;
    if (spanEnd <= end) {
      o.erase(o.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
      o[j].x = end;
      o[j].width = spanEnd - end;
      break;
    }
  }
  for (size_t k = 0; k + 1 < o.size();) {
    if (o[k].y == o[k + 1].y) {
      o[k].width += o[k + 1].width;
      o.erase(o.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    } else {
      ++k;
    }
  }
  outX = added.x;
  outY = bestY;
  return true;
}

int SpriteAtlas::NewPage(int width, int height, bool shared) {
  size_t i = 0;
  while (i < pages_.size() && pages_[i].serial != 0) ++i;
  if (i == pages_.size()) {
    pages_.emplace_back();
    outlines_.emplace_back();
  }
  pages_[i] = {nextSerial_++, width, height};
  outlines_[i].clear();
  if (shared) outlines_[i].push_back({0, 0, width});
  return static_cast<int>(i);
}

void SpriteAtlas::DropStale() {
  bool droppedPacked = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kMaxAge) {
      if (it->second.ownPage) pages_[static_cast<size_t>(it->second.page)] = {};
      droppedPacked = droppedPacked || !it->second.ownPage;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // A shared page nobody draws from any more is given back whole.
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].serial == 0 || outlines_[i].empty()) continue;
    const bool used = std::any_of(entries_.begin(), entries_.end(),
                                  [i](const auto& kv) { return kv.second.page == static_cast<int>(i); });
    if (!used) {
      pages_[i] = {};
      outlines_[i].clear();
    }
  }
  // The room they left may let the rest share fewer pages.
  const auto shared = std::count_if(outlines_.begin(), outlines_.end(), [](const auto& o) { return !o.empty(); });
  if (droppedPacked && shared > 1) compactNext_ = true;
}

void SpriteAtlas::PaddedPixels(const Sprite& s, int padding, std::vector<uint8_t>& out) {
  const int w = s.width(), h = s.height(), bw = w + 2 * padding, bh = h + 2 * padding;
  out.resize(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
  if (w <= 0 || h <= 0) return;
  const uint8_t* px = s.pixels().data();
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int by = 0; by < bh; ++by) {
    const int sy = std::clamp(by - padding, 0, h - 1);
    const uint8_t* row = px + static_cast<size_t>(sy) * rowBytes;
    uint8_t* dst = out.data() + static_cast<size_t>(by) * static_cast<size_t>(bw) * 4;
    for (int k = 0; k < padding; ++k) std::memcpy(dst + static_cast<size_t>(k) * 4, row, 4);
    std::memcpy(dst + static_cast<size_t>(padding) * 4, row, rowBytes);
    for (int k = 0; k < padding; ++k)
      std::memcpy(dst + (static_cast<size_t>(padding + w + k)) * 4, row + rowBytes - 4, 4);
  }
}

}  // namespace cw
