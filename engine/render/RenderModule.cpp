/*
 * Runs one frame: culls the scene's renderers against the main camera, gathers what is visible
 * together with light, settings and overlays into a RenderFrame, and passes that to the device.
 * Culling and its counts happen even when nothing can be drawn. The frame and the visible list are
 * members, reused from one call to the next.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CullGrid.h"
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
// Alpha is left alone: (0.4, 0.4, 0.5, 1) times 2 gives (0.8, 0.8, 1, 1).
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

RenderModule::RenderModule(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {}
RenderModule::~RenderModule() {
  // Overlays free their GL objects while the device's context still lives.
  for (RenderOverlay* o : std::vector<RenderOverlay*>(overlays_)) o->OnRendererGone();
  device_.reset();
}

void RenderModule::AddOverlay(RenderOverlay* overlay) {
  // Adding an overlay twice keeps its first place, and the drawing order with it.
  if (std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void RenderModule::RemoveOverlay(RenderOverlay* overlay) { std::erase(overlays_, overlay); }

void RenderModule::OnSceneStarted(Scene&) { CullGrid::Renderers().Settle(); }

void RenderModule::Render() {
  // The overlay text is built before this frame is drawn, so it shows the previous frame's
  // numbers.
  const FrameStats last = stats_;
  stats_ = FrameStats();
  if (device_) Screen::SetSize(device_->width(), device_->height());
  const bool draw = device_ && device_->CanDraw();

  Camera* camera = Camera::main();
  // A fresh frame, but the item list keeps its room.
  std::vector<DrawItem> items = std::move(frame_.items);
  frame_ = RenderFrame();
  frame_.items = std::move(items);
  frame_.items.clear();
  RenderFrame& frame = frame_;
  frame.instancing = instancing_;
  Frustum frustum;
  // Without a camera the range stays empty, with its minimum above its maximum.
  float zMin = 0, zMax = -1;
  if (camera) {
    frame.camera = camera->view();
    frame.background = camera->backgroundColor;
    const Mat4 viewProjection = frame.camera.ViewProjection();
    frustum = Frustum::FromViewProjection(viewProjection);
    // The depth range of the view in the world, from its eight corners.
    const Mat4 toWorld = glm::inverse(viewProjection);
    zMin = std::numeric_limits<float>::max();
    zMax = std::numeric_limits<float>::lowest();
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i pick the corner: i = 5 gives (1, -1, 1). Dividing by w then undoes
      // the projection.
      const Vec4 p = toWorld * Vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
      const float z = p.z / p.w;
      zMin = std::min(zMin, z);
      zMax = std::max(zMax, z);
    }
    // A corner that divides to infinity gives no usable limit, so the range opens to all depths.
    if (!std::isfinite(zMin) || !std::isfinite(zMax)) {
      zMin = std::numeric_limits<float>::lowest();
      zMax = std::numeric_limits<float>::max();
    }
  }

  const Scene* scene = Scene::Active();
  CullGrid& grid = CullGrid::Renderers();
  grid.Cull(scene, camera ? &frustum : nullptr, zMin, zMax, visible_);
  stats_.renderers = static_cast<int>(grid.size());
  stats_.visible = static_cast<int>(visible_.size());
  stats_.visited = static_cast<int>(grid.visited());
  // Comes after culling, so visibility and the culling counts are kept up without a picture.
  if (!draw) return;
  frame.overlays = overlays_;
  for (MeshRenderer* r : visible_)
    frame.items.push_back({r->currentMesh(), r->sharedMaterial.get(), r->transform().localToWorld(), r->castShadows});

  if (Light* light = Light::main()) {
    frame.lightDirection = light->direction();
    frame.lightColor = Scaled(light->color, light->intensity);
  } else {
    // Black replaces the frame's default white, leaving only ambient light.
    frame.lightColor = Color(0, 0, 0, 1);
  }
  frame.ambient = Scaled(RenderSettings::ambientColor, RenderSettings::ambientIntensity);
  frame.shadowPlaneHeight = RenderSettings::shadowPlaneHeight;
  frame.shadowStrength = RenderSettings::shadowStrength;
  // Copied before the sun check below, which changes this frame's copy and not the settings.
  frame.atmosphere = RenderSettings::atmosphere;
  // Without a sun there is nothing to cast a sun's shadow.
  if (Light::main() == nullptr) frame.atmosphere.sunShadows = false;
  if (PostProcessVolume* v = PostProcessVolume::main()) frame.post = v->profile.get();
  frame.screenMask = ScreenMask::drawn();
  if (showStats_) {
    char text[160];
    std::snprintf(text, sizeof text, "draw calls %d  triangles %d\nrenderers %d  visible %d\nframe %.1f ms",
                  last.drawCalls, last.triangles, last.renderers, last.visible, Time::unscaledDeltaTime() * 1000.0);
    frame.overlayText = text;
  }

  std::vector<uint8_t> pixels;
  // The request is cleared only after drawing, so one made while the window cannot draw waits for
  // a later frame.
  const bool capture = captureRequested_;
  const FrameStats drawn = device_->Draw(frame, capture ? &pixels : nullptr);
  // Only the drawing figures are taken over; assigning the whole struct would overwrite the
  // culling counts set above.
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
