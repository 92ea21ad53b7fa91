#pragma once
// Draws a CanvasDrawList with OpenGL ES 3.0 over whatever the current framebuffer holds:
// blended, without depth, one draw call per run of triangles sharing a picture. Needs a
// current context for its whole life.
#include <GLES3/gl3.h>

#include "engine/render/gl/GlProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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
  struct Texture {
    GLuint id = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
  };
  std::unique_ptr<GlProgram> program_;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  GLint screenSize_ = -1, sampler_ = -1;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, Texture> textures_;  // by sprite id
};

}  // namespace cw
