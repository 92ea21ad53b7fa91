#pragma once
// Creation order within one batch (a scene's roots, a template's copy): lower values
// are created first, equal values in hierarchy order. Every type that must come
// before or after others takes its slot from a table: the engine's here, the game's in
// game/core/GameCreationOrder.h, so the dependencies read in two short lists. Slots are
// distinct: a tie would leave the order to the file.
namespace cw::CreationOrder {

// A canvas scales to the screen before the rectangles in it lay themselves out.
inline constexpr int kCanvas = -1100;
// Rectangles lay out before the components beside them read their positions.
inline constexpr int kRectTransform = -1000;
// Graphics read their rectangle when created.
inline constexpr int kGraphic = -900;
// Everything else.
inline constexpr int kDefault = 0;

}  // namespace cw::CreationOrder
