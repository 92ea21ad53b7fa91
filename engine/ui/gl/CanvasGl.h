#pragma once
// Draws a CanvasDrawList with OpenGL ES 3.0 over whatever the current framebuffer holds:
// blended, without depth, one draw call per run of triangles on one atlas page. Keeps a texture
// per page of the list's atlas and copies the atlas's uploads into them. Needs a current
// context for its whole life.
#include <GLES3/gl3.h>

#include "engine/render/gl/GlProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cw {

class CanvasDrawList;


class CanvasGl {
 public:
  CanvasGl() = default;
  ~CanvasGl();
  CanvasGl(const CanvasGl&) = delete;
  CanvasGl& operator=(const CanvasGl&) = delete;

  bool Init(std::string& error);
  // Returns the number of draw calls.
  int Draw(const CanvasDrawList& list, int width, int height);

 private:
  struct PageTexture {
    GLuint id = 0;
    uint64_t serial = 0;  // the atlas page it holds
  };
  // Makes, remakes or frees the page textures to match the atlas, then fills in its uploads.
  void SyncPages(const CanvasDrawList& list);

  std::unique_ptr<GlProgram> program_;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  GLint screenSize_ = -1, sampler_ = -1;
  std::vector<PageTexture> pages_;  // by atlas page
  std::vector<uint8_t> block_;      // room for one upload's pixels
};

}  // namespace cw
