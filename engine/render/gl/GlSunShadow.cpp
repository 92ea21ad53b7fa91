/*
 * Renders depth as the sun sees it into a texture that is sampled with comparison. Init creates
 * the depth-only framebuffer and a position-only vertex array once. Draw then refits the box each
 * frame, merges the accepted casters into arrays that are cleared and reused, and issues at most
 * one draw call. It also updates fit_, so it has to run before receivers read fit() and sample the
 * texture.
 */
#include "engine/render/gl/GlSunShadow.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GlProgram.h"

namespace cw {

GlSunShadow::~GlSunShadow() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &depth_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

bool GlSunShadow::Init() {
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kMapSize, kMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // Linear filtering with comparison: each lookup is already a 2 x 2 filtered test.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes where the receiver's depth is at or before the stored one: 0.4 against 0.5
  // gives 1, 0.6 gives 0.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  ready_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ready_) Log::Warn("GL: no depth texture for the sun's shadows; blob shadows instead");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glEnableVertexAttribArray(0);
  // Positions alone, tightly packed, so the depth program has to read its position from attribute
  // 0.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBindVertexArray(0);
  return ready_;
}

// `unit` is the GL_TEXTURE0-style enum, not an index. Unit 0 is made active again, so later
// texture binds land there.
void GlSunShadow::BindTexture(GLenum unit) const {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glActiveTexture(GL_TEXTURE0);
}

bool GlSunShadow::Draw(const RenderFrame& f, GlProgram& depthProgram, FrameStats& stats) {
  casters_ = 0;
  // On this path fit_ and the map keep what an earlier frame left; the return value tells whether
  // they belong to this one.
  if (!ready_ || !f.atmosphere.sunShadows) return false;
  fit_ = SunShadowFit::Fit(f.camera, f.lightDirection, f.shadowPlaneHeight, f.atmosphere.shadowDistance,
                           f.atmosphere.casterHeight, kMapSize);
  const Frustum box = Frustum::FromViewProjection(fit_.viewProjection);

  vertices_.clear();
  indices_.clear();
  for (const DrawItem& it : f.items) {
    if (it.mesh == nullptr || it.material == nullptr) continue;
    if (it.material->transparent || it.material->shader != "lit") continue;
    const Bounds b = it.mesh->bounds().Transformed(it.model);
    const float size = std::max({b.extents.x, b.extents.y, b.extents.z});
    // The largest axis decides: a slab 30 wide has a half-size of 15 and is dropped, while one of
    // 4 x 0.1 x 4 has 2 and stays if it meets the box.
    if (size < kTinyCaster || size > kHugeCaster || !box.Intersects(b)) continue;
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vec3& v : it.mesh->vertices()) vertices_.push_back(Vec3(it.model * Vec4(v, 1.0f)));
    for (uint32_t i : it.mesh->triangles()) indices_.push_back(base + i);
    ++casters_;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, kMapSize, kMapSize);
  // glClear obeys the depth mask, so with writes off the old map would survive. The clear also
  // runs when there are no casters, which wipes last frame's shadows.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!indices_.empty()) {
    glUseProgram(depthProgram.id());
    glUniformMatrix4fv(depthProgram.Uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(fit_.viewProjection));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vec3)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    // Both sides, pushed back by their slope: thin and open casters cast, lit faces do not shade
    // themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    // Only the offset and the vertex array are put back; culling stays off and the viewport stays
    // at the map's size, so the next pass must set its own.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    ++stats.drawCalls;
    ++stats.batches;
    stats.triangles += static_cast<int>(indices_.size() / 3);
  }
  return true;
}

}  // namespace cw
