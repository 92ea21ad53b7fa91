#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderOverlay.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScreenMask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace cw {

namespace {
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

RenderModule::RenderModule(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {}
RenderModule::~RenderModule() {
  // Overlays free their GL objects while the device's context still lives.
  for (RenderOverlay* o : std::vector<RenderOverlay*>(overlays_)) o->OnRendererGone();
  device_.reset();
}

void RenderModule::AddOverlay(RenderOverlay* overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void RenderModule::RemoveOverlay(RenderOverlay* overlay) { std::erase(overlays_, overlay); }

void RenderModule::Render() {
  const FrameStats last = stats_;
  stats_ = FrameStats();
  if (device_) Screen::SetSize(device_->width(), device_->height());
  const bool draw = device_ && device_->CanDraw();

  Camera* camera = Camera::main();
  RenderFrame frame;
  frame.instancing = instancing_;
  frame.overlays = overlays_;
  Frustum frustum;
  if (camera) {
    frame.camera = camera->view();
    frame.background = camera->backgroundColor;
    frustum = Frustum::FromViewProjection(frame.camera.ViewProjection());
  }

  const Scene* scene = Engine::HasCurrent() ? &Engine::Current().scene() : nullptr;
  for (MeshRenderer* r : MeshRenderer::enabledRenderers()) {
    if (&r->scene() != scene) continue;
    ++stats_.renderers;
    Mesh* mesh = r->currentMesh();
    if (camera == nullptr || mesh == nullptr || mesh->vertexCount() == 0) {
      r->visible_ = false;
      continue;
    }
    const Mat4& model = r->transform().localToWorld();
    r->visible_ = frustum.Intersects(mesh->bounds().Transformed(model));
    if (!r->visible_) continue;
    ++stats_.visible;
    if (draw) frame.items.push_back({mesh, r->sharedMaterial.get(), model, r->castShadows});
  }
  if (!draw) return;

  if (Light* light = Light::main()) {
    frame.lightDirection = light->direction();
    frame.lightColor = Scaled(light->color, light->intensity);
  } else {
    frame.lightColor = Color(0, 0, 0, 1);
  }
  frame.ambient = Scaled(RenderSettings::ambientColor, RenderSettings::ambientIntensity);
  frame.shadowPlaneHeight = RenderSettings::shadowPlaneHeight;
  frame.shadowStrength = RenderSettings::shadowStrength;
  frame.atmosphere = RenderSettings::atmosphere;
  // Without a sun there is nothing to cast a sun's shadow.
  if (Light::main() == nullptr) frame.atmosphere.sunShadows = false;
  if (PostProcessVolume* v = PostProcessVolume::main()) frame.post = v->profile.get();
  frame.screenMask = ScreenMask::material().get();
  if (showStats_) {
    char text[160];
    std::snprintf(text, sizeof text, "draw calls %d  triangles %d\nrenderers %d  visible %d\nframe %.1f ms",
                  last.drawCalls, last.triangles, last.renderers, last.visible, Time::unscaledDeltaTime() * 1000.0);
    frame.overlayText = text;
  }

  std::vector<uint8_t> pixels;
  const bool capture = captureRequested_;
  const FrameStats drawn = device_->Draw(frame, capture ? &pixels : nullptr);
  stats_.drawCalls = drawn.drawCalls;
  stats_.triangles = drawn.triangles;
  stats_.batches = drawn.batches;
  if (capture) {
    captureRequested_ = false;
    capture_ = std::move(pixels);
    captureWidth_ = device_->width();
    captureHeight_ = device_->height();
  }
}

}  // namespace cw
