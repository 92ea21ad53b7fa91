/*
 * Copies the atlas's changed pictures into page textures and draws the list's triangles from them,
 * batch by batch. Init must succeed once before anything is drawn; after that each Draw first runs
 * SyncPages, then streams the vertices and indices and issues the calls. Page textures are matched
 * to atlas pages by serial, not by index alone. The uploads point at sprites without owning them,
 * so Draw has to run while the frame's sprites are alive and before the atlas begins its next
 * frame.
 */
#include "engine/ui/gl/CanvasGl.h"

#include <cstddef>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlas.h"

namespace cw {

namespace {

// Positions are in pixels from the bottom-left corner: on a screen 800 wide, x = 600 becomes 600 /
// 800 * 2 - 1 = 0.5.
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

// The uv is highp: on a large atlas page mediump would be too coarse to hit the right texels.
const char* kFragment = R"(#version 300 es
precision mediump float;
in highp vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

}  // namespace

// Deleting the name 0 does nothing in GL, so free page slots and an object that was never
// initialised need no test.
CanvasGl::~CanvasGl() {
  for (PageTexture& t : pages_) glDeleteTextures(1, &t.id);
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
  // The index buffer binding is part of the vertex array's state, so it must be made while vao_ is
  // bound; Draw relies on it and never binds indexBuffer_ itself.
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

void CanvasGl::SyncPages(const CanvasDrawList& list) {
  const auto& pages = list.atlas.pages();
  // PageTexture does not free its texture, so the surplus ones must go before resize drops their
  // ids.
  for (size_t i = pages.size(); i < pages_.size(); ++i) glDeleteTextures(1, &pages_[i].id);
  pages_.resize(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    PageTexture& t = pages_[i];
    // A reused slot has a new serial, so a page of another size gets a new texture; glTexStorage2D
    // fixes the size for good.
    if (t.serial == pages[i].serial) continue;
    if (t.id) glDeleteTextures(1, &t.id);
    t = {0, pages[i].serial};
    if (pages[i].serial == 0) continue;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, pages[i].width, pages[i].height);
  }
  // Rows are tightly packed. An alignment of 8 left by other code would read a 3 pixel row of 12
  // bytes as 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const SpriteAtlas::Upload& u : list.atlas.uploads()) {
    const GLuint id = pages_[static_cast<size_t>(u.page)].id;
    if (!id || !u.sprite) continue;
    const uint8_t* pixels = u.sprite->pixels().data();
    if (u.padding > 0) {
      SpriteAtlas::PaddedPixels(*u.sprite, u.padding, block_);
      pixels = block_.data();
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.sprite->width() + 2 * u.padding,
                    u.sprite->height() + 2 * u.padding, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
}

int CanvasGl::Draw(const CanvasDrawList& list, int width, int height) {
  int calls = 0;
  // Runs even when there is nothing to draw: the atlas lists an upload for one frame only, so a
  // skipped one would leave its texture stale.
  SyncPages(list);
  if (!list.indices.empty() && program_) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where GL_SRC_ALPHA would give 0.5.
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
      if (b.indexCount == 0 || b.page < 0 || static_cast<size_t>(b.page) >= pages_.size()) continue;
      const GLuint id = pages_[static_cast<size_t>(b.page)].id;
      if (!id) continue;
      glBindTexture(GL_TEXTURE_2D, id);
      // The last argument is a byte offset into the index buffer: firstIndex 6 becomes 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
      ++calls;
    }
    // Depth testing and face culling stay off, so a later pass that needs them must enable them
    // itself.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
  return calls;
}

}  // namespace cw
