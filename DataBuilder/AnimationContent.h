#pragma once
// Animation clips for the bundle and for `DataBuilder clip`: the animations of the glTF models of
// `Content/Models` (GltfAnimationClips.h) and the descriptions of `Content/Animations/*.json`
// (AnimationClipDescription.h), each clip reached by the path "animations/<its name in lower
// case>". Two clips of one path are refused.
//
//   std::vector<AnimationClip*> clips;
//   if (!BuildAnimationClipsFromFile("Content/Animations/Flash.json", clips, error)) ...
//   WriteAnimationClipAsset(clips, false, bytes, error);   // local IDs 1, 2, ...
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/AnimationClipDescription.h"

class AnimationClip;
class ScriptAsset;
class SerializedFileWriter;

struct BuiltAnimation
{
    std::string path; // "animations/turretrise"
    std::string name; // the clip's
    int32_t instanceID = 0;
    int64_t localID = 0;
};

// The clips of a glTF model (.gltf, .glb: one to an animation, none for a model without) or of a
// clip description (.json: one); false with the file and the reason, no clip left then. A
// description's curves on script fields take their script assets from scripts.
bool BuildAnimationClipsFromFile(const std::string& path, std::vector<AnimationClip*>& clips, std::string& error,
                                 const ClipScriptLookup* scripts = nullptr);

// A serialized file holding the clips from local ID 1 on, then the script assets their curves name.
bool WriteAnimationClipAsset(const std::vector<AnimationClip*>& clips, bool bigEndian, std::vector<uint8_t>& out,
                             std::string& error, const std::vector<ScriptAsset*>& scripts = {});

// Every clip of contentFolder's Models and Animations (either folder may be absent), models first,
// each in name order, added to assets from firstLocalID on. made receives each clip's instance ID
// (for the caller to destroy once written). Curves on script fields take their script assets
// from scripts; the file must hold those assets too (the bundle's prefabs write them).
bool AddContentAnimations(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                          std::vector<int32_t>& made, std::vector<BuiltAnimation>& built, std::string& error,
                          const ClipScriptLookup* scripts = nullptr);
