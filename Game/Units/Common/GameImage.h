#pragma once
// The game's script image, "Game.dll": every game class (battle logic, units, interface, screens)
// is declared in it, in the namespace "Game". The bundle's scripting metadata lists it and the
// player loads it like the engine's own script modules.
namespace Game
{
inline constexpr const char* kGameImageName = "Game.dll";
inline constexpr const char* kGameNamespace = "Game";
} // namespace Game
