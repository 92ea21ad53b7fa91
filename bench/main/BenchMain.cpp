// The one main of every benchmark program: it registers the types as the game does.
#include <benchmark/benchmark.h>

#include "engine/EngineTypes.h"
#include "engine/scene/Registry.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
  cw::RegisterEngineTypes(cw::Registry::Global());
  cw::RegisterGameTypes(cw::Registry::Global());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
