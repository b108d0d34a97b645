#pragma once
// The script assets that content clips name for their curves on script fields: one per game
// script class, made the first time a clip names it and kept for the file the clips go into
// (the bundle's resources hand them on to the prefabs, so that a prefab's behaviours and the
// clips refer to the same asset). Where the game's scripts are loaded, a name must be a game
// class that is a script behaviour; elsewhere it must look like a class name.
//
//   ClipScriptAssets scripts;
//   ClipScriptLookup lookup = scripts.Lookup();
//   ReadAnimationClipDescription(text, shown, name, clip, error, &lookup);
#include <string>
#include <vector>
#include "DataBuilder/AnimationClipDescription.h"

class ScriptAsset;

class ClipScriptAssets
{
public:
    ClipScriptAssets() = default;
    ClipScriptAssets(const ClipScriptAssets&) = delete;
    ClipScriptAssets& operator=(const ClipScriptAssets&) = delete;

    // The asset of a class, made when new; null with the reason for a name that is no class.
    ScriptAsset* AssetFor(const std::string& className, std::string& error);
    ClipScriptLookup Lookup();
    // In the order they were made; the caller destroys them.
    const std::vector<ScriptAsset*>& GetAssets() const { return m_Assets; }

private:
    std::vector<ScriptAsset*> m_Assets;
};
