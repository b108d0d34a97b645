#pragma once
// World positions of the transforms renderers use as probe anchors, so that culling asks for an
// anchor's position without walking the hierarchy. An anchor whose transform is not loaded yet
// stays pending until an update finds it; positions are re-read on each update.
//
//   AddProbeAnchorReference(anchorID);      // a renderer starts using the anchor
//   UpdateProbeAnchors();                   // at the start of each camera's culling
//   Vector3f p = GetProbeAnchorPosition(anchor);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"

class Transform;

struct ProbeAnchorData
{
    bool needsResolve = true;
    int32_t referenceCount = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
};

void InitializeReflectionProbeAnchorManager();
void CleanupReflectionProbeAnchorManager();

// ID 0 is ignored.
void AddProbeAnchorReference(int32_t anchorInstanceID);
void RemoveProbeAnchorReference(int32_t anchorInstanceID);
void UpdateProbeAnchors();
// Null when the ID is not an anchor.
const ProbeAnchorData* FindProbeAnchor(int32_t anchorInstanceID);
bool IsProbeAnchorPending(int32_t anchorInstanceID);
bool HasProbeAnchor(const Transform& anchor);
Vector3f GetProbeAnchorPosition(const Transform& anchor);

// The bounds a renderer selects probes with: its own without an anchor; unchanged with the
// probe's index and importance when the anchor carries a registered cube probe; else centred on
// the anchor. Index and importance are -1 when no probe is forced.
void CalculateProbeSamplingBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds,
                                  int32_t& outProbeIndex, int32_t& outImportance);
