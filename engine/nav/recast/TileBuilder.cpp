/*
 * Turns triangles into the Detour data of one tile by running Recast's stages in order: voxels,
 * filters, compact field, cut-out volumes, erosion, regions, contours, polygons and height detail.
 * Each stage reads the result of the one before, and a stage that fails or finds nothing ends the
 * build with an empty TileData. The grid is a border wider than the tile on each side, so
 * neighbouring builds see the same geometry along their shared edge.
 */
#include "engine/nav/recast/TileBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace cw::nav {

namespace {

// Reports Recast's own errors through the engine log; nothing else is kept.
class LogContext : public rcContext {
 public:
  LogContext() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) Log::Warn("navigation build: " + std::string(msg, static_cast<size_t>(len)));
  }
};

// These deleters let each early return in BuildTile free the Recast objects made so far.
struct FreeHeightfield { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct FreeCompact { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct FreeContours { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct FreePolyMesh { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct FreeDetail { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// Polygons get one flag so that Detour's default filter accepts them (zero flags are never walked).
constexpr unsigned short kWalkFlag = 1;

}  // namespace

int BuildSettings::CellsPerTile() const {
  float cs = cellSize > 1e-3f ? cellSize : 1e-3f;
  // With the defaults, 32 / 0.3 = 106.7 rounds to 107 cells, so the effective cell size is 32 /
  // 107, about 0.299. The floor on cellSize keeps the division away from zero.
  return std::clamp(static_cast<int>(std::lround(tileSize / cs)), 8, 1024);
}

float BuildSettings::EffectiveCellSize() const { return tileSize / static_cast<float>(CellsPerTile()); }

int BuildSettings::BorderCells() const {
  // The radius in whole cells plus 3 spare: 0.5 / 0.299 rounds up to 2, giving 5. Erosion at the
  // tile's edge needs at least the radius of geometry beyond it.
  return static_cast<int>(std::ceil(std::max(agentRadius, 0.0f) / EffectiveCellSize())) + 3;
}

TileData BuildTile(const BuildSettings& s, const TriangleSoup& soup, int tx, int tz, float minY, float maxY) {
  if (soup.empty()) return {};
  LogContext ctx;
  rcConfig cfg{};
  cfg.cs = s.EffectiveCellSize();
  cfg.ch = std::max(s.cellHeight, 1e-3f);
  cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 89.9f);
  // Height and radius round up and climb rounds down, so voxel rounding never makes the agent
  // smaller or a better climber than asked. The defaults give 10 cells of height, 2 of climb and 2
  // of radius.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cfg.cs)));
  // Recast wants this in cells: 12 world units are 40 cells at the default settings.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.CellsPerTile();
  cfg.borderSize = s.BorderCells();
  // By default 107 + 2 * 5 = 117 cells a side.
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The corner lies one border outside the tile, so cell `borderSize` starts exactly on the tile's
  // edge.
  cfg.bmin[0] = s.originX + static_cast<float>(tx) * tileWorld - border;
  cfg.bmin[1] = minY - 1.0f;
  cfg.bmin[2] = s.originZ + static_cast<float>(tz) * tileWorld - border;
  cfg.bmax[0] = s.originX + static_cast<float>(tx + 1) * tileWorld + border;
  cfg.bmax[1] = maxY + 1.0f;
  cfg.bmax[2] = s.originZ + static_cast<float>(tz + 1) * tileWorld + border;

  const int nv = static_cast<int>(soup.verts.size() / 3);
  const int nt = static_cast<int>(soup.tris.size() / 3);

  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return {};
  // Zero is RC_NULL_AREA; the marking below only raises triangles that are flat enough, judged by
  // their normals, so winding matters.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nv, soup.tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nv, soup.tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return {};
  // The first filter can make low obstacles walkable again; the other two only take spans away, so
  // they run after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return {};
  solid.reset();
  // Before the erosion, so that agents keep their radius from obstacles too.
  for (const Volume& v : soup.volumes)
    rcMarkConvexPolyArea(&ctx, v.verts.data(), static_cast<int>(v.verts.size() / 3), v.minY, v.maxY, RC_NULL_AREA, *chf);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
  if (!rcBuildDistanceField(&ctx, *chf)) return {};
  // Cells in the border get regions of their own that yield no polygons, which ends the mesh at
  // the tile's edge. Isolated regions under 64 cells are dropped.
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

  std::unique_ptr<rcContourSet, FreeContours> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
  // A tile with nothing walkable ends here quietly, without a warning.
  if (cset->nconts == 0) return {};
  std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return {};
  chf.reset();
  cset.reset();
  if (pmesh->npolys == 0) return {};
  // Detour stores vertex indices in 16 bits and refuses a tile of 0xffff vertices or more.
  if (pmesh->nverts >= 0xffff) {
    Log::Warn("navigation build: tile (" + std::to_string(tx) + ", " + std::to_string(tz) +
              ") has too many vertices; left out");
    return {};
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    // The flag is read from the area, so it must be set before the next line resets that area to
    // 0.
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in world units, unlike the cell counts in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = tx;
  // Detour's tile y runs along world z.
  params.tileY = tz;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds, so they are the tile's own and not those
  // in `cfg`.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  TileData out;
  // The buffer is allocated by Detour and belongs to the caller from here on.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    Log::Warn("navigation build: tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") could not be made");
    return {};
  }
  return out;
}

}  // namespace cw::nav
