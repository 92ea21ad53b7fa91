#pragma once
// Component types register themselves from static initialisers, which a program
// linked without the whole engine and game archives silently leaves out; scenes
// then fail in puzzling ways. Programs check this once at start-up.
#include <string>

namespace cw {

// False, with a message naming what is missing, when the program lost component types.
bool ComponentTypesLinked(std::string& error);

}  // namespace cw
