#pragma once
// Creation order within one batch (a scene's roots, a template's copy): lower values
// are created first, equal values in hierarchy order. Every type that must come
// before or after others takes its slot from this one table, so the dependencies
// between them read in one place. Slots are distinct: a tie would leave the order
// to the file.
namespace cw::CreationOrder {

// The scene's catalogue records (the level catalogue): others read the current
// level while they are created.
inline constexpr int kCatalogue = -1200;
// Day or night is decided for the level before anything of the scene asks (the ground's
// pooled props show or hide their night parts as they are handed out).
inline constexpr int kDaySystem = -1175;
// The ground lays its tiles and props for the current level while it is created, so it comes
// after the catalogue; the pooled props it hands out may look for it at once.
inline constexpr int kGround = -1150;
// A canvas scales to the screen before the rectangles in it lay themselves out.
inline constexpr int kCanvas = -1100;
// Rectangles lay out before the components beside them read their positions.
inline constexpr int kRectTransform = -1000;
// Graphics read their rectangle when created.
inline constexpr int kGraphic = -900;
// Everything else.
inline constexpr int kDefault = 0;
// The screen mask reads the main camera's aspect when created, so it comes after the
// cameras have switched on.
inline constexpr int kScreenMask = 100;

}  // namespace cw::CreationOrder
