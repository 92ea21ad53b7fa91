/*
 * Turns a frame's draw items into OpenGL calls and lays the full-screen passes and text around
 * them. Draw sorts pointers to the items, Collect turns them into batches while filling the shared
 * instance matrices and dynamic stream, both go to the GPU, and only then does DrawBatches issue
 * calls. Batches hold offsets into those two buffers, so neither may be cleared between collecting
 * and drawing. UseMaterial skips state it believes is already set, so a pass that binds a program
 * by itself must bring currentProgram_ and currentMaterial_ up to date. Init has to succeed before
 * Draw, because the built-in programs are fetched with at(), which throws for a missing name.
 */
#include "engine/render/gl/GlBackend.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <stb_easy_font.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PostProcessProfile.h"
#include "engine/render/Primitives.h"

namespace cw {

namespace {

// An empty result from Read counts as success; its text is dropped, as LoadProgram words its own
// error with the path.
bool ReadText(const std::filesystem::path& p, std::string& out) {
  return SafeFile::Read(p, out).empty();
}

// With a buffer bound, GL takes the attribute "pointer" as a byte offset into that buffer.
void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Writes to whichever program is in use, so `p` must be bound first. A negative location means the
// program lacks the uniform; skipping it lets UseMaterial offer the same values to different
// shaders.
void SetColor(GlProgram& p, const char* name, const Color& c) {
  const GLint loc = p.Uniform(name);
  if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}

void SetFloat(GlProgram& p, std::string_view name, float v) {
  const GLint loc = p.Uniform(name);
  if (loc >= 0) glUniform1f(loc, v);
}

// Alpha 0 means "not set": a sky colour of (0.2, 0.4, 0.9, 0) gives the fallback, while the same
// colour with alpha 1 is used as it is.
Color Resolved(const Color& c, const Color& fallback) { return c.a > 0 ? c : fallback; }

// Kept apart from unit 0, which the post pass uses for the scene texture, so the shadow map can
// stay bound through the mesh passes.
constexpr GLint kShadowUnit = 1;

// One lasting object, because materials are compared and remembered by address.
const Material& DefaultMaterial() {
  static const Material m;
  return m;
}

// Items without a material share the default's address, so they sort and batch together like items
// of any single material.
const Material& MaterialOf(const DrawItem& it) { return it.material != nullptr ? *it.material : DefaultMaterial(); }

}  // namespace

GlBackend::GlBackend() = default;

// Needs the context still current. GL ignores the name 0 in these calls, so a scene target that
// was never made does no harm here.
GlBackend::~GlBackend() {
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &overlayBuffer_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &overlayVao_);
  glDeleteFramebuffers(1, &targetFbo_);
  glDeleteTextures(1, &targetColor_);
  glDeleteRenderbuffers(1, &targetDepth_);
}

// Returns false at the first program that fails, with `error` filled in. Loading the built-in
// programs here makes a broken shader show at start-up and guarantees the names later looked up
// with at(), among them the "lit" fallback.
bool GlBackend::Init(const std::string& shaderDir, std::string& error) {
  shaderDir_ = shaderDir;
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &overlayBuffer_);
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &overlayVao_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
  // stb_easy_font's vertices: x, y, z floats then four colour bytes.
  glEnableVertexAttribArray(0);
  // Only x and y are read; the stride of 16 is 12 bytes of position plus 4 of colour.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, Offset(0));
  glEnableVertexAttribArray(1);
  // Normalised, so that byte 255 reaches the shader as 1.0 and the backing quad's alpha of 160 as
  // about 0.63.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, Offset(12));
  glBindVertexArray(0);
  shadowQuad_ = Primitives::Plane();
  stream_.Init();

  for (const char* name : {"lit", "unlit", "outline", "blob_shadow", "particle", "shadow_depth"}) {
    if (!LoadProgram(name, std::string(name) + ".vert", std::string(name) + ".frag", error)) return false;
  }
  if (!LoadProgram("post_process", "fullscreen.vert", "post_process.frag", error)) return false;
  if (!LoadProgram("screen_mask", "fullscreen.vert", "screen_mask.frag", error)) return false;
  if (!LoadProgram("sky", "fullscreen.vert", "sky.frag", error)) return false;
  sun_.Init();
  if (!LoadProgram("overlay_text", "overlay_text.vert", "overlay_text.frag", error)) return false;
  return true;
}

// On success the program is owned by programs_ and the returned pointer lasts as long as its
// entry. On failure nothing is stored, the result is null and `error` says why.
GlProgram* GlBackend::LoadProgram(const std::string& name, const std::string& vertexFile,
                                  const std::string& fragmentFile, std::string& error) {
  const std::filesystem::path dir(shaderDir_);
  std::string vs, fs;
  // Mesh shaders share one vertex stage unless they bring their own.
  std::filesystem::path vp = dir / vertexFile;
  if (!std::filesystem::exists(vp)) vp = dir / "mesh.vert";
  if (!ReadText(vp, vs)) {
    error = "shader '" + name + "': cannot read " + vp.string();
    return nullptr;
  }
  if (!ReadText(dir / fragmentFile, fs)) {
    error = "shader '" + name + "': cannot read " + (dir / fragmentFile).string();
    return nullptr;
  }
  auto program = GlProgram::Build(name, vs, fs, error);
  if (!program) return nullptr;
  GlProgram* raw = program.get();
  programs_[name] = std::move(program);
  return raw;
}

// Finds a program by name, loading it at first use. A failed load is logged once and remembered,
// so the files are not read again on each draw; that name, like one IsShaderName rejects, then
// draws with "lit". The result is therefore not null once Init has succeeded.
GlProgram* GlBackend::ProgramFor(const std::string& shader) {
  auto it = programs_.find(shader);
  if (it != programs_.end()) return it->second.get();
  if (!reportedMissing_.contains(shader) && Material::IsShaderName(shader)) {
    std::string error;
    if (GlProgram* p = LoadProgram(shader, shader + ".vert", shader + ".frag", error)) return p;
    Log::Error(error + "; drawing with 'lit' instead");
    reportedMissing_[shader] = true;
  }
  return programs_.at("lit").get();
}

bool GlBackend::ColorFoldsIntoVertices(const Material& m) {
  return m.shader == "lit" || m.shader == "unlit" || m.shader == "glow";
}

// Colour and vertexColors are left out on purpose, since Append takes them per mesh. Two "lit"
// materials, one red and one blue, can share a call; give one a different float value and they
// cannot.
bool GlBackend::SameDrawState(const Material& a, const Material& b) {
  return &a == &b || (a.shader == b.shader && a.cull == b.cull && a.transparent == b.transparent && a.floats() == b.floats());
}

void GlBackend::UseMaterial(const Material& m, const RenderFrame& f, bool colorInVertices) {
  // Both must match: the same material may be drawn first from the stream and then as instances,
  // and "_Color" and "u_vertexColors" differ between the two.
  if (&m == currentMaterial_ && colorInVertices == currentColorInVertices_) return;
  currentMaterial_ = &m;
  currentColorInVertices_ = colorInVertices;
  GlProgram& p = *ProgramFor(m.shader);
  // Values that hold for the whole frame are sent only when the program changes. This relies on
  // Draw clearing currentProgram_ at the start of each frame; otherwise a program carried over
  // would keep the old camera and light.
  if (&p != currentProgram_) {
    glUseProgram(p.id());
    currentProgram_ = &p;
    const Mat4 vp = f.camera.ViewProjection();
    glUniformMatrix4fv(p.Uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    const Vec3 l = SafeNormalize(f.lightDirection);
    const GLint ld = p.Uniform("u_lightDir");
    if (ld >= 0) glUniform3f(ld, l.x, l.y, l.z);
    SetColor(p, "u_lightColor", f.lightColor);
    SetColor(p, "u_ambient", f.ambient);
    const FrameAtmosphere& a = f.atmosphere;
    const GLint eye = p.Uniform("u_cameraPos");
    if (eye >= 0) glUniform3f(eye, f.camera.position.x, f.camera.position.y, f.camera.position.z);
    SetColor(p, "u_rimColor", a.rimColor);
    SetColor(p, "u_fogColor", Resolved(a.skyHorizon, f.background));
    const GLint fog = p.Uniform("u_fog");
    if (fog >= 0) glUniform2f(fog, a.fogStart, a.fogEnd);
    const GLint map = p.Uniform("u_shadowMap");
    if (map >= 0) glUniform1i(map, kShadowUnit);
    SetFloat(p, "u_shadowOn", sunDrawn_ ? 1.0f : 0.0f);
    if (sunDrawn_) {
      const SunShadowFit& fit = sun_.fit();
      const GLint sm = p.Uniform("u_shadowMatrix");
      if (sm >= 0) glUniformMatrix4fv(sm, 1, GL_FALSE, glm::value_ptr(fit.toTexture));
      SetFloat(p, "u_shadowStrength", a.sunShadowStrength);
      SetFloat(p, "u_shadowTexel", 1.0f / static_cast<float>(GlSunShadow::kMapSize));
      // One and a half texels in world units: a texel 0.04 wide gives an offset of 0.06, so it
      // follows the fit's resolution.
      SetFloat(p, "u_shadowOffset", fit.texelWorld * 1.5f);
    }
  }
  // White for the stream, because its vertices already carry the colour and the program multiplies
  // the two: a grey of 0.5 would otherwise come out as 0.25.
  SetColor(p, "_Color", colorInVertices ? Color(1, 1, 1, 1) : m.color());
  // Unset, it would keep the value of the last material drawn with this program.
  SetFloat(p, "_Emission", m.GetFloat("_Emission"));
  SetFloat(p, "u_vertexColors", colorInVertices || m.vertexColors ? 1.0f : 0.0f);
  for (const auto& [name, value] : m.floats()) SetFloat(p, name, value);
  switch (m.cull) {
    case CullMode::Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case CullMode::Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case CullMode::Off: glDisable(GL_CULL_FACE); break;
  }
}

// Makes the post pass's scene target on first use and gives it new storage only when the size
// changes. The GL names are kept, so a resize replaces the storage behind the same texture and
// renderbuffer. It leaves the target bound; Draw chooses its framebuffer afterwards.
void GlBackend::EnsureTarget(int width, int height) {
  if (targetFbo_ != 0 && width == targetWidth_ && height == targetHeight_) return;
  if (targetFbo_ == 0) {
    glGenFramebuffers(1, &targetFbo_);
    glGenTextures(1, &targetColor_);
    glGenRenderbuffers(1, &targetDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, targetColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps, and without them this texture would count as
  // incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GL: scene target is incomplete");
  targetWidth_ = width;
  targetHeight_ = height;
}

// Sends the whole of instances_, not just what was added, so offsets counted from its start stay
// valid when DrawShadows appends matrices and uploads a second time.
void GlBackend::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Orphan last frame's storage so the driver need not wait for it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
  if (!instances_.empty()) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data());
  }
}

void GlBackend::Collect(const std::vector<const DrawItem*>& items, bool opaque, const RenderFrame& f,
                        std::vector<Batch>& out) {
  constexpr size_t kNone = SIZE_MAX;
  constexpr float kFar = std::numeric_limits<float>::max();
  // An index and not a pointer, since push_back may move the batches. In draw order, small A,
  // large B, small C of one draw state give three batches: B is pushed behind A's, so C finds the
  // open batch no longer last, closes it and starts another. Opaque, A and C would share one.
  size_t open = kNone;  // the stream batch in `out` taking this draw state's small meshes
  const Vec3 eye = f.camera.position, fwd = f.camera.forward();
  // Distance along the view direction to the centre of the mesh's bounds, not the straight-line
  // distance; it is negative behind the eye.
  const auto depthOf = [&eye, &fwd](const DrawItem& it) {
    return glm::dot(Vec3(it.model * Vec4(it.mesh->bounds().center, 1.0f)) - eye, fwd);
  };
  // Opaque ones go into the stream near to far, so that the depth test spares the pixels they
  // hide; transparent ones in their far-to-near order.
  const auto close = [&] {
    if (open == kNone) return;
    if (opaque) std::stable_sort(streamed_.begin(), streamed_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [depth, it] : streamed_) {
      const Material& m = MaterialOf(*it);
      stream_.Append(*it->mesh, it->model, m.color(), m.vertexColors);
    }
    streamed_.clear();
    // Meshes reach the stream only in here, so the batch's stretch is unbroken: opened at index
    // 300 and closed at 372, it draws 72 indices.
    out[open].count = static_cast<GLsizei>(stream_.indexCount() - out[open].first);
    open = kNone;
  };
  // Steps run by run, a run being neighbours with the same mesh and material: for A A A B the
  // first pass takes i = 0, end = 3 and the next starts at B. Each run goes whole into the stream
  // or whole into instances_.
  for (size_t i = 0; i < items.size();) {
    const DrawItem& first = *items[i];
    const Material& m = MaterialOf(first);
    size_t end = i + 1;
    while (end < items.size() && items[end]->mesh == first.mesh && &MaterialOf(*items[end]) == &m) ++end;
    // Opaque, a draw state's items are all together; in draw order only the last batch may grow.
    if (open != kNone && (!SameDrawState(*out[open].material, m) || (!opaque && open + 1 != out.size()))) close();
    // Turning instancing off also turns the stream off, so that each object really gets a call of
    // its own.
    if (f.instancing && ColorFoldsIntoVertices(m) && GlDynamicBatch::Fits(*first.mesh, end - i)) {
      if (open == kNone) {
        open = out.size();
        out.push_back({nullptr, &m, stream_.indexCount(), 0, kFar});
      }
      for (size_t k = i; k < end; ++k) {
        const float depth = depthOf(*items[k]);
        streamed_.emplace_back(depth, items[k]);
        out[open].depth = std::min(out[open].depth, depth);
      }
    } else {
      for (size_t k = i; k < end; ++k) {
        const float* p = glm::value_ptr(items[k]->model);
        instances_.insert(instances_.end(), p, p + 16);
        // The run's first item opens a batch and later copies only raise its count. The matrix is
        // already inserted at this point, hence the -1: with 48 floats held, the new one is number
        // 2.
        if (k > i && f.instancing) ++out.back().count;
        else out.push_back({first.mesh, &m, instances_.size() / 16 - 1, 1, kFar});
        out.back().depth = std::min(out.back().depth, depthOf(*items[k]));
      }
    }
    i = end;
  }
  // The last stream batch has no following item to close it; without this its count would stay 0
  // and DrawBatches would skip it.
  close();
}

// A batch without a mesh is a stretch of the stream; others draw a cached mesh with matrices from
// instances_. `instanced` is separate from the frame's setting because DrawShadows always passes
// true.
void GlBackend::DrawBatches(const std::vector<Batch>& batches, const RenderFrame& f, bool instanced,
                            FrameStats& stats) {
  for (const Batch& b : batches) {
    if (b.mesh == nullptr) {
      if (b.count == 0) continue;
      UseMaterial(*b.material, f, true);
      stream_.Draw(b.first, b.count);
      ++stats.drawCalls;
      ++stats.batches;
      stats.triangles += b.count / 3;
      continue;
    }
    const GlMesh* g = meshes_.Get(*b.mesh, frame_, instanceBuffer_);
    if (g == nullptr) continue;
    UseMaterial(*b.material, f);
    glBindVertexArray(g->vao);
    if (instanced) {
      // glVertexAttribPointer records the buffer bound at the time, so this must come before the
      // loop.
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      for (GLuint col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(kAttribModel + col);
        // OpenGL ES 3.0 has no base-instance argument, so the attributes themselves are pointed at
        // the batch's first matrix. For first = 3 and col = 2 the offset is (48 + 8) * 4 = 224
        // bytes.
        glVertexAttribPointer(kAttribModel + col, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 16,
                              Offset((b.first * 16 + col * 4) * sizeof(float)));
      }
      glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
      ++stats.drawCalls;
    } else {
      // One call per object: the matrix goes in as a constant attribute.
      for (GLuint col = 0; col < 4; ++col) glDisableVertexAttribArray(kAttribModel + col);
      for (GLsizei i = 0; i < b.count; ++i) {
        const float* m = &instances_[(b.first + static_cast<size_t>(i)) * 16];
        for (GLuint col = 0; col < 4; ++col) glVertexAttrib4fv(kAttribModel + col, m + col * 4);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
      }
    }
    ++stats.batches;
    // A mesh of 36 indices drawn 5 times adds 12 * 5 = 60.
    stats.triangles += g->indexCount / 3 * b.count;
  }
}

// Lays a flat, darkened quad under each shadow caster, sized by its world bounds, and draws them
// as one instanced batch. The matrices go behind those of the scene, whose draws have already been
// issued.
void GlBackend::DrawShadows(const RenderFrame& f, FrameStats& stats) {
  const size_t first = instances_.size() / 16;
  for (const DrawItem& it : f.items) {
    if (!it.castShadow || it.mesh == nullptr) continue;
    const Bounds b = it.mesh->bounds().Transformed(it.model);
    const float height = b.min().y - f.shadowPlaneHeight;
    // The small tolerance keeps shadows for objects that dip slightly into the ground: a lowest
    // point 0.03 under the plane still casts one, 0.1 under does not.
    if (height < -0.05f) continue;  // below the ground it would lie on
    // A little wider than the object; it shrinks as the object rises.
    const float spread = 2.3f / (1.0f + 0.15f * height);
    // At height 1 the spread is 2.3 / 1.15 = 2, so a half-width of 0.5 gives a scale of 1. Only x
    // and z are scaled, and the quad is lifted by 0.01 to stay clear of the ground it lies on.
    Mat4 m(1.0f);
    m[0][0] = b.extents.x * spread;
    m[2][2] = b.extents.z * spread;
    m[3] = Vec4(b.center.x, f.shadowPlaneHeight + 0.01f, b.center.z, 1.0f);
    const float* p = glm::value_ptr(m);
    instances_.insert(instances_.end(), p, p + 16);
  }
  const size_t count = instances_.size() / 16 - first;
  if (count == 0) return;
  UploadInstances();
  Material shadow("blob_shadow");
  shadow.transparent = true;
  shadow.SetColor(Color(0, 0, 0, f.shadowStrength));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Overlapping blobs must not hide one another, so they test depth without writing it. The
  // negative polygon offset pulls them towards the viewer, against flicker with the road.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  shadowBatch_.assign(1, {shadowQuad_.get(), &shadow, first, static_cast<GLsizei>(count), 0.0f});
  DrawBatches(shadowBatch_, f, true, stats);
  // The cache compares addresses, so a later material placed at this one's address would pass for
  // already set.
  currentMaterial_ = nullptr;  // `shadow` dies here
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlBackend::DrawSky(const RenderFrame& f, FrameStats& stats) {
  const Color top = Resolved(f.atmosphere.skyTop, f.background);
  const Color horizon = Resolved(f.atmosphere.skyHorizon, f.background);
  // Unset colours resolve to the background, so a frame without sky colours costs no draw call
  // here.
  if (top == f.background && horizon == f.background) return;  // the clear colour is the sky
  GlProgram& p = *programs_.at("sky");
  glUseProgram(p.id());
  const Mat4 inv = glm::inverse(f.camera.ViewProjection());
  glUniformMatrix4fv(p.Uniform("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  SetColor(p, "u_skyTop", top);
  SetColor(p, "u_skyHorizon", horizon);
  // Depth is neither tested nor written, so the buffer stays cleared and the scene's meshes cover
  // the sky wherever they fall.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  DrawFullScreen(p, DefaultMaterial(), stats);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

// Draws one triangle over the screen. Callers may set uniforms of their own beforehand, since
// binding the same program again keeps them. The material cache is emptied, as `m` did not go
// through UseMaterial.
void GlBackend::DrawFullScreen(GlProgram& p, const Material& m, FrameStats& stats) {
  glUseProgram(p.id());
  currentProgram_ = &p;
  currentMaterial_ = nullptr;
  SetColor(p, "_Color", m.color());
  for (const auto& [name, value] : m.floats()) SetFloat(p, name, value);
  // No vertex attributes are supplied; the vertex shader has only the vertex number to place the
  // three corners. A vertex array is bound all the same, so no mesh's attributes are left in play.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
}

void GlBackend::DrawPost(const RenderFrame& f, FrameStats& stats) {
  const PostProcessProfile& pp = *f.post;
  GlProgram& p = *programs_.at("post_process");
  glUseProgram(p.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targetColor_);
  glUniform1i(p.Uniform("u_scene"), 0);
  SetColor(p, "u_tint", pp.tint);
  SetFloat(p, "u_saturation", pp.saturation);
  SetFloat(p, "u_contrast", pp.contrast);
  SetFloat(p, "u_brightness", pp.brightness);
  SetFloat(p, "u_vignette", pp.vignette);
  SetFloat(p, "u_vignetteSmoothness", pp.vignetteSmoothness);
  SetColor(p, "u_vignetteColor", pp.vignetteColor);
  DrawFullScreen(p, DefaultMaterial(), stats);
}

void GlBackend::DrawOverlay(const std::string& text, int width, int height, FrameStats& stats) {
  // stb_easy_font lays text out in its own pixels, y down; the shader scales and flips.
  std::vector<char> buffer(text.size() * 300 + 1024);
  std::string copy = text;
  unsigned char white[4] = {255, 255, 255, 255};
  const int quads = stb_easy_font_print(4, 4, copy.data(), white, buffer.data(), static_cast<int>(buffer.size()));
  // The text starts 4 in from the corner, so adding 8 leaves the same margin on the far side: text
  // 100 wide gets a backing of 108.
  const float w = static_cast<float>(stb_easy_font_width(copy.data())) + 8.0f;
  const float h = static_cast<float>(stb_easy_font_height(copy.data())) + 8.0f;
  // A dark backing quad first, then the glyph quads, all as triangles.
  struct V {
    float x, y, z;
    uint8_t c[4];
  };
  std::vector<V> tris;
  auto quad = [&tris](const V* q) {
    // OpenGL ES has no quad primitive, so four corners become two triangles. Ten glyph quads and
    // the backing make 11 * 6 = 66 vertices.
    for (int k : {0, 1, 2, 0, 2, 3}) tris.push_back(q[k]);
  };
  const V back[4] = {{0, 0, 0, {0, 0, 0, 160}}, {w, 0, 0, {0, 0, 0, 160}}, {w, h, 0, {0, 0, 0, 160}}, {0, h, 0, {0, 0, 0, 160}}};
  quad(back);
  const V* glyphs = reinterpret_cast<const V*>(buffer.data());
  for (int i = 0; i < quads; ++i) quad(glyphs + i * 4);

  GlProgram& p = *programs_.at("overlay_text");
  glUseProgram(p.id());
  currentProgram_ = &p;
  currentMaterial_ = nullptr;
  glUniform2f(p.Uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
  // Doubled on a screen 1080 high, tripled from 1200 up, to keep the small font readable.
  SetFloat(p, "u_scale", height >= 1200 ? 3.0f : 2.0f);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(V)), tris.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(tris.size() / 3);
}

FrameStats GlBackend::Draw(const RenderFrame& f, int width, int height) {
  ++frame_;
  FrameStats stats;
  // Nothing set last frame may be taken as current: the camera and light have changed, and a
  // remembered material may have been edited or freed since.
  currentProgram_ = nullptr;
  currentMaterial_ = nullptr;
  const bool post = f.post != nullptr;
  if (post) EnsureTarget(width, height);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The map is its own target: unbound from the unit receivers read while it is drawn.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  // Has to run before any mesh is drawn, because UseMaterial reads sunDrawn_ and the fit for its
  // shadow uniforms.
  sunDrawn_ = sun_.Draw(f, *programs_.at("shadow_depth"), stats);
  sun_.BindTexture(GL_TEXTURE0 + kShadowUnit);
  glBindFramebuffer(GL_FRAMEBUFFER, post ? targetFbo_ : 0);
  glViewport(0, 0, width, height);
  // Set again so that the scene does not depend on the state the shadow pass leaves. The clear
  // below also needs it: glClear obeys the scissor and the depth mask.
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CW);  // clockwise fronts, see CameraView.h
  glClearColor(f.background.r, f.background.g, f.background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawSky(f, stats);

  // Opaque items sorted so that materials of one draw state sit together, and copies of a mesh
  // with one material within them; then transparent ones far to near.
  opaque_.clear();
  transparent_.clear();
  for (const DrawItem& it : f.items) {
    if (it.mesh == nullptr) continue;
    (MaterialOf(it).transparent ? transparent_ : opaque_).push_back(&it);
  }
  // Shader, cull and floats are what SameDrawState compares, so items that can share a stream call
  // end up adjacent. The address then keeps one material's items together and the mesh id its
  // copies, which Collect's search for runs relies on.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem* a, const DrawItem* b) {
    const Material& ma = MaterialOf(*a);
    const Material& mb = MaterialOf(*b);
    if (&ma == &mb) return a->mesh->id() < b->mesh->id();
    if (ma.shader != mb.shader) return ma.shader < mb.shader;
    if (ma.cull != mb.cull) return ma.cull < mb.cull;
    if (ma.floats() != mb.floats()) return ma.floats() < mb.floats();
    return std::less<const Material*>()(&ma, &mb);
  });
  const Vec3 eye = f.camera.position, fwd = f.camera.forward();
  const auto depth = [&eye, &fwd](const DrawItem* it) { return glm::dot(Vec3(it->model[3]) - eye, fwd); };
  // A lower renderQueue is drawn first whatever its distance; within a queue, depth 20 comes
  // before depth 10. Ties keep the frame's order, so they do not swap from frame to frame.
  std::stable_sort(transparent_.begin(), transparent_.end(), [&](const DrawItem* a, const DrawItem* b) {
    if (MaterialOf(*a).renderQueue != MaterialOf(*b).renderQueue) return MaterialOf(*a).renderQueue < MaterialOf(*b).renderQueue;
    return depth(a) > depth(b);
  });

  // Both lists are collected into the same two buffers before a single upload of each, so these
  // are cleared once here and not between the Collect calls.
  instances_.clear();
  stream_.Clear();
  opaqueBatches_.clear();
  transparentBatches_.clear();
  Collect(opaque_, true, f, opaqueBatches_);
  // Nearest first: what they hide costs no shading.
  std::stable_sort(opaqueBatches_.begin(), opaqueBatches_.end(), [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
  Collect(transparent_, false, f, transparentBatches_);
  UploadInstances();
  stream_.Upload();

  DrawBatches(opaqueBatches_, f, f.instancing, stats);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still hidden by opaque ones but write no depth, so they cannot cut
  // holes in each other.
  glDepthMask(GL_FALSE);
  DrawBatches(transparentBatches_, f, f.instancing, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Shadows go last in the scene so that their instance upload does not disturb the batches above.
  if (!sunDrawn_) DrawShadows(f, stats);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (post) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    DrawPost(f, stats);
  }
  // The mask and the text come after the post pass, straight onto the default framebuffer, so its
  // tint and vignette leave them alone.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (f.screenMask != nullptr) DrawFullScreen(*ProgramFor(f.screenMask->shader), *f.screenMask, stats);
  if (!f.overlayText.empty()) DrawOverlay(f.overlayText, width, height, stats);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  meshes_.EvictUnused(frame_, 300);
  return stats;
}

// Call it after Draw and before the picture is presented, as the back buffer's contents may be
// undefined after that.
std::vector<uint8_t> GlBackend::ReadPixels(int width, int height) const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows start at the bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  // Swapping rows up to the middle turns the picture over in place: with height 5, rows 0 and 4
  // and rows 1 and 3 change places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
  }
  return rgba;
}

}  // namespace cw
