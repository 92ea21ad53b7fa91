#pragma once
// The engine's component types, registered in one call the program makes before it
// loads a scene (the game's own follow in RegisterGameTypes).
namespace cw {

class Registry;

void RegisterEngineTypes(Registry& registry);

}  // namespace cw
