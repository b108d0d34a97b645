#pragma once
// The animations of a glTF 2.0 model as animation clips, one clip to an animation, in the model's
// order. Translation, rotation and scale channels become position, rotation and scale curves on
// the transform path of the node they target; "weights" (morph targets) are refused.
//
// Transform paths name nodes as the object the clip plays on sees them: that object stands for
// the model's scene. A scene with one root node is that node (its own path is "", its children's
// "Barrel", "Barrel/Tip"); a scene with several root nodes has them as its children ("Hull",
// "Hull/Turret"). Nodes are named by their glTF names, which must be there and hold no '/'.
//
// LINEAR and STEP keys play exactly as glTF plays them: linear keys with straight tangents (a
// rotation is followed along its arc by further keys wherever a segment turns more than 4
// degrees, the quaternions taken on the shorter way), step keys with infinite tangents, which the
// engine's curves hold until the next key. CUBICSPLINE keys become Hermite keys whose slopes are
// glTF's in- and out-tangents (both are derivatives over time; the curve scales them by the key
// interval as glTF does). Curves clamp before the first and after the last key, as glTF does.
//
// Clips are legacy (played on the Animation component), named after the animation (or the model
// file, with the animation's number when it has several), sampled at 60 and not compressed.
//
//   std::vector<AnimationClip*> clips;
//   if (!BuildClipsFromGltf("Content/Models/Mech.gltf", clips, error)) ...   // nothing made
//   ... DestroySingleObject(clip) for each when done
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;

// False with the reason (the animation, channel, sampler or accessor and what is wrong with it)
// for a model that cannot be read or whose animations do not hold together; no clip is left then.
bool BuildClipsFromGltf(const std::string& path, std::vector<AnimationClip*>& clips, std::string& error);
bool BuildClipsFromGltfBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder,
                             std::vector<AnimationClip*>& clips, std::string& error);
