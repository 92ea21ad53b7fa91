/*
 * Draws a canvas draw list over the current framebuffer with one shader. Init has to succeed
 * first: it builds the program and records the vertex layout, and without a program Draw issues no
 * draw calls. Draw refills both buffers, then draws each batch with a texture cached by sprite id,
 * uploading pixels when the version differs. A frame counter dates each texture's last use, so
 * that idle ones can be freed.
 */
#include "engine/ui/gl/CanvasGl.h"

#include <cstddef>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Sprite.h"

namespace cw {

namespace {

// Positions arrive in screen pixels from the bottom-left corner: on a screen 1920 wide, x of 0,
// 960 and 1920 become -1, 0 and 1.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Textures unused for this many frames are freed (font sizes and sprites that went away).
constexpr uint64_t kMaxTextureAge = 300;

}  // namespace

CanvasGl::~CanvasGl() {
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vao_);
}

bool CanvasGl::Init(std::string& error) {
  program_ = GlProgram::Build("canvas", kVertex, kFragment, error);
  if (!program_) return false;
  screenSize_ = program_->Uniform("u_screen");
  sampler_ = program_->Uniform("u_texture");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The vertex array remembers this binding, so it is made while `vao_` is bound and Draw need not
  // repeat it. The GL_ARRAY_BUFFER binding is not remembered, which is why Draw binds that one
  // again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(CanvasVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, color)));
  glBindVertexArray(0);
  return true;
}

int CanvasGl::Draw(const CanvasDrawList& list, int width, int height) {
  // Counted for empty lists too, so textures go on ageing while nothing is drawn.
  ++frame_;
  int calls = 0;
  if (!list.indices.empty() && program_) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one so that coverage builds up: 0.5 over 0.5 gives 0.75,
    // where the colour's factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_->id());
    glUniform2f(screenSize_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(sampler_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(CanvasVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    for (const CanvasBatch& b : list.batches) {
      if (b.indexCount == 0 || !b.texture) continue;
      // A new sprite gets a zeroed entry here: id 0 leads to creating the texture, and version 0
      // differs from a sprite's first version, 1, which forces the first upload.
      Texture& t = textures_[b.texture->id()];
      if (!t.id) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // The default minifying filter expects mipmaps, and with only level 0 uploaded the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      } else {
        glBindTexture(GL_TEXTURE_2D, t.id);
      }
      if (t.version != b.texture->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.texture->width(), b.texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     b.texture->pixels().data());
        t.version = b.texture->version();
      }
      t.lastUsed = frame_;
      // The last argument is a byte offset into the index buffer: a first index of 6 starts at
      // byte 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
      ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A texture last used in frame 10 survives frame 310 and is freed in frame 311.
    if (frame_ - it->second.lastUsed > kMaxTextureAge) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  return calls;
}

}  // namespace cw
