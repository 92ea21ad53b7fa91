#pragma once
// The interface's pictures packed onto a few large pages, so that a screen of sprites and text
// draws in as few calls as there are page changes. A sprite gets its place the first time it is
// drawn and again when its pixels change (a version() bump); a sprite too large for a page gets a
// page of its own, exactly its size. Packed sprites are surrounded by copies of their edge pixels,
// so linear filtering never blends in a neighbour. This is the bookkeeping only, on the CPU: the
// GL pass (engine/ui/gl) copies the pixels listed in uploads() into its page textures.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Sprite;

// Where a sprite sits: its picture's uv (0..1, v = 0 at its top row) maps to the page's uv as
// uvOffset + uv * uvScale.
struct AtlasPlace {
  int page = 0;
  Vec2 uvOffset{0, 0};
  Vec2 uvScale{1, 1};
};

class SpriteAtlas {
 public:
  static constexpr int kPageSize = 2048;  // every GL ES 3.0 device takes textures this large
  static constexpr int kPadding = 2;      // edge copies around a packed sprite, pixels

  struct Page {
    uint64_t serial = 0;  // 0: a free slot; a new page always gets a new serial
    int width = 0, height = 0;
  };
  // A block of page pixels to fill with a sprite's pixels and, `padding` wide around them,
  // copies of its edge. The sprite is one of the frame's: the list holds until the next frame.
  struct Upload {
    int page = 0;
    int x = 0, y = 0;  // the block's top-left corner on the page, pixels from the top row
    int padding = 0;
    const Sprite* sprite = nullptr;
  };

  // A tiny page size gives every sprite a page of its own (one texture per picture).
  explicit SpriteAtlas(int pageSize = kPageSize);

  // Starts a frame: forgets the last frame's uploads and, now and then, the places of sprites not
  // drawn for a while.
  void BeginFrame();
  // The place of a sprite in this frame, found or made. An empty sprite (no pixels) is placed as
  // Sprite::White().
  AtlasPlace Place(const Sprite& sprite);
  // Forgets every place: the next frame places and uploads again what it draws (a new GL context).
  void Clear();

  // Indexed by AtlasPlace::page; free slots have serial 0.
  const std::vector<Page>& pages() const { return pages_; }
  const std::vector<Upload>& uploads() const { return uploads_; }
  int pageSize() const { return pageSize_; }

  // The pixels of an upload's block: the sprite with `padding` copies of its edge rows and
  // columns around it, RGBA rows from the top, into `out` (which keeps its room).
  static void PaddedPixels(const Sprite& sprite, int padding, std::vector<uint8_t>& out);

 private:
  struct Entry {
    int page = 0;
    int x = 0, y = 0;  // the sprite's own top-left pixel on the page
    int width = 0, height = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
    bool ownPage = false;
  };
  // The page's free outline: spans of x whose used area reaches down to y.
  struct Span {
    int x = 0, y = 0, width = 0;
  };

  void Pack(const Sprite& sprite, Entry& e);
  bool PackOn(int page, int width, int height, int& x, int& y);
  int NewPage(int width, int height, bool shared);
  void DropStale();
  AtlasPlace PlaceOf(const Entry& e) const;

  int pageSize_;
  uint64_t frame_ = 0;
  uint64_t nextSerial_ = 1;
  bool compactNext_ = false;
  std::vector<Page> pages_;
  std::vector<std::vector<Span>> outlines_;  // per page; empty for a sprite's own page
  std::vector<Upload> uploads_;
  std::unordered_map<uint64_t, Entry> entries_;  // by sprite id
};

}  // namespace cw
