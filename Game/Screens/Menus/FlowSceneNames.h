#pragma once
// The scenes the game's flow loads by their names, whatever the content says: the menu, which the
// flow goes back to after a match. DataBuilder refuses content whose project lacks any of them.
// The scenes the content's own tables name (the bot level table's maps) are not listed here.

namespace Game
{
namespace FlowScenes
{
inline constexpr const char* kMenu = "Menu";
inline constexpr const char* const kLoadedByName[] = {kMenu};
} // namespace FlowScenes
} // namespace Game
