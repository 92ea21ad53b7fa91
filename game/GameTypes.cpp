/*
 * Fills a Registry with what the game adds to the engine: names for the physics layers, then the
 * component types, then the autopilot's advice for some tile kinds. The types and the advice go
 * through macros that take the bare class name, so a new class needs its own line here. The advice
 * functions are declared by their macro at the point of the call, which is why no header for them
 * is included.
 */
#include "game/GameTypes.h"

#include "engine/scene/Registry.h"
#include "game/core/GameLayers.h"

// The autopilot's entry for one tile kind (CW_TILE_ADVICE, game/autopilot/<Kind>Advice.cpp).
#define CW_ADD_TILE_ADVICE(Kind)   \
  do {                             \
    void cwAddTileAdvice_##Kind(); \
    cwAddTileAdvice_##Kind();      \
  } while (0)

namespace cw {

// Only the layers and types go into `registry`. The advice functions take no argument, so they run
// again on each call, whichever registry is passed.
void RegisterGameTypes(Registry& registry) {
  // physics layers by name
  registry.AddLayerName("Default", GameLayers::kDefault);
  // Pairs a name with its GameLayers constant; the number itself is kept only there.
  registry.AddLayerName("Vehicle", GameLayers::kVehicle);
  registry.AddLayerName("TurningParts", GameLayers::kTurningParts);
  registry.AddLayerName("Sensors", GameLayers::kSensors);
  registry.AddLayerName("Land", GameLayers::kLand);
  registry.AddLayerName("Props", GameLayers::kProps);
  // core
  CW_ADD_TYPE(registry, PoolManager);
  CW_ADD_TYPE(registry, SimpleAction);
  CW_ADD_TYPE(registry, SmartInvoke);
  CW_ADD_TYPE(registry, Timer);
  // widgets
  CW_ADD_TYPE(registry, Fader);
  CW_ADD_TYPE(registry, SpriteMesh);
  CW_ADD_TYPE(registry, TextPulser);
  CW_ADD_TYPE(registry, UIButton);
  // hud
  CW_ADD_TYPE(registry, UIAnimationHelper);
  CW_ADD_TYPE(registry, UICounter);
  CW_ADD_TYPE(registry, Sticker);
  CW_ADD_TYPE(registry, RisingLabel);
  // level
  CW_ADD_TYPE(registry, LevelManager);
  CW_ADD_TYPE(registry, LevelLabel);
  CW_ADD_TYPE(registry, MainMenu);
  CW_ADD_TYPE(registry, MaskController);
  CW_ADD_TYPE(registry, ResultsTab);
  CW_ADD_TYPE(registry, Hint);
  CW_ADD_TYPE(registry, PauseMenu);
  CW_ADD_TYPE(registry, SteerGuide);
  CW_ADD_TYPE(registry, ScreenAwake);
  // vehicle
  CW_ADD_TYPE(registry, PlayerController);
  CW_ADD_TYPE(registry, Scanner);
  CW_ADD_TYPE(registry, GrabObject);
  CW_ADD_TYPE(registry, Human);
  CW_ADD_TYPE(registry, HumanAnchor);
  CW_ADD_TYPE(registry, CameraBehaviour);
  CW_ADD_TYPE(registry, OutlineController);
  // road
  CW_ADD_TYPE(registry, Road);
  CW_ADD_TYPE(registry, BridgeTile);
  CW_ADD_TYPE(registry, Trigger);
  CW_ADD_TYPE(registry, SimpleBridge);
  CW_ADD_TYPE(registry, DanceBridge);
  CW_ADD_TYPE(registry, ConveyorBridge);
  CW_ADD_TYPE(registry, ConveyorElement);
  CW_ADD_TYPE(registry, ChessBridge);
  CW_ADD_TYPE(registry, TrampolineBridge);
  CW_ADD_TYPE(registry, ReelBridge);
  CW_ADD_TYPE(registry, RotorBridge);
  CW_ADD_TYPE(registry, Train);
  // terrain
  CW_ADD_TYPE(registry, Ground);
  CW_ADD_TYPE(registry, GroundCleaner);
  CW_ADD_TYPE(registry, MeshCombiner);
  CW_ADD_TYPE(registry, Wind);
  CW_ADD_TYPE(registry, WindAgent);
  CW_ADD_TYPE(registry, DaySystem);
  CW_ADD_TYPE(registry, DaySystemAgent);
  CW_ADD_TYPE(registry, Critter);
  CW_ADD_TYPE(registry, Plane);
  CW_ADD_TYPE(registry, PushByDistance);
  CW_ADD_TYPE(registry, RandomColor);
  CW_ADD_TYPE(registry, RandomRotation);
  CW_ADD_TYPE(registry, RandomScale);
  CW_ADD_TYPE(registry, FallSplash);
  // sound
  CW_ADD_TYPE(registry, GameSounds);
  // demo scenes
  CW_ADD_TYPE(registry, Spinner);
  CW_ADD_TYPE(registry, StickMover);
  // autopilot: what it knows of each tile kind (a kind without an entry drives as plain)
  CW_ADD_TILE_ADVICE(DanceBridge);
  // Expands to a local declaration and a call of cwAddTileAdvice_ConveyorBridge(). Because the
  // declaration stands inside namespace cw, the definition must be in cw too and match the name
  // exactly, or the link fails. The direct call also makes the linker take in the object file that
  // defines it, even from a static library.
  CW_ADD_TILE_ADVICE(ConveyorBridge);
  CW_ADD_TILE_ADVICE(ChessBridge);
  CW_ADD_TILE_ADVICE(TrampolineBridge);
  CW_ADD_TILE_ADVICE(ReelBridge);
  CW_ADD_TILE_ADVICE(RotorBridge);
  // A kind can be registered as a type above and have no line here, as SimpleBridge does.
  CW_ADD_TILE_ADVICE(Train);
}

}  // namespace cw
