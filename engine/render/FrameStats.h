#pragma once

namespace cw {

// What the last frame cost; the GL backend fills the draw figures, culling the renderer counts.
struct FrameStats {
  int drawCalls = 0;   // every glDraw* call, full-screen passes included
  int triangles = 0;   // triangles submitted, instances counted one by one
  int batches = 0;     // mesh draws after instancing
  int renderers = 0;   // enabled renderers seen by culling
  int visible = 0;     // of those, inside the main camera's view
  int visited = 0;     // of those, looked at by culling (the rest lie far from the view)
};

}  // namespace cw
