#pragma once
// The game's component types and the autopilot's knowledge of tile kinds, registered in
// one call the program makes after RegisterEngineTypes and before it loads a scene.
namespace cw {

class Registry;

void RegisterGameTypes(Registry& registry);

}  // namespace cw
