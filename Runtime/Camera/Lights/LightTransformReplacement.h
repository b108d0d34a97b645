#pragma once
// How the halo and flare managers follow a replaced transform: each registers one hierarchy-change
// system per kind of record (0: stand-alone, 1: lights'), marks the transform a record holds as
// interesting to its record's system, and when a transform is replaced the light on the new
// transform's game object names the record that takes the new pointer (the old transform is
// destroyed with the replacement, so a record must never read it again).
//
//   int32_t systems[2] = {-1, -1};
//   RegisterTransformReplacementSystems("s_HierarchySystemFlareTransformReplacement", &OnReplaced, systems);
//   SetTransformOfReplacementRecord(systems[1], record.transform, record.transformID, transform);
//   // in OnReplaced, for each access:
//   Transform* replacement = nullptr;
//   if (const Light* light = FindLightOfReplacedTransform(access, replacement)) ...
//   UnregisterTransformReplacementSystems(systems);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class Light;
class Transform;

// Registers "<prefix>0" and "<prefix>1" for replacements; both stay -1 without a dispatch.
void RegisterTransformReplacementSystems(const char* prefix, TransformHierarchyChangeDispatch::Callback* callback,
                                         int32_t (&systems)[2]);
void UnregisterTransformReplacementSystems(int32_t (&systems)[2]);
// Makes a record that holds `held` (of instance ID `heldID`) hold `transform` and its ID instead
// (null and 0 for none), nothing when it holds that one already. The interest in the record's
// system moves along: the old transform's is cleared (unless it was destroyed since: then it has
// none left) and the new one's set; a system below 0 has none to move.
void SetTransformOfReplacementRecord(int32_t system, Transform*& held, int32_t& heldID, Transform* transform);
// The transform that now holds the replaced one's slot (in replacement) and the light on its game
// object; null when the slot is empty or no light is there.
const Light* FindLightOfReplacedTransform(const TransformAccess& access, Transform*& replacement);
