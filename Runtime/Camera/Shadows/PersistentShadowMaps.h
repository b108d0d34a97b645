#pragma once
// A camera's store of shadow maps rendered during one of its renders, keyed by light instance ID,
// so that a later lighting pass (the other eye, another loop) reuses a light's map and its
// sampling values instead of rendering it again.
//
//   PersistentShadowMaps* store = CreatePersistentShadowMaps();   // camera construction
//   if (!StorePersistentShadowMap(*store, data, lightID))
//       ... the store kept an earlier map: give this one back to the pool ...
//   const PersistentShadowMapData* found = FindPersistentShadowMap(*store, lightID);
//   ClearPersistentShadowMaps(*store);      // end of the camera's render: maps back to the pool
//   DestroyPersistentShadowMaps(store);     // camera destruction
//
// Main thread.
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
class PersistentShadowMaps;

// What the lighting passes read of a rendered map: exactly what the cascade parameters upload.
struct PersistentShadowMapData
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity,
                                   Matrix4x4f::identity};
    float splitDistances[5] = {};
    // Centre and squared radius.
    Vector4f splitSpheres[4] = {};
    int32_t cascadeCount = 1;
};

PersistentShadowMaps* CreatePersistentShadowMaps();
// Frees the entries and the store; their textures are not given back to the pool.
void DestroyPersistentShadowMaps(PersistentShadowMaps* store);
// Gives every stored texture back to the render-buffer pool and empties the store.
void ClearPersistentShadowMaps(PersistentShadowMaps& store);
const PersistentShadowMapData* FindPersistentShadowMap(const PersistentShadowMaps& store, int32_t lightInstanceID);
// Stores a copy under the light; false, leaving the earlier entry as it was, when the light has
// one already. The caller still owns a refused map's texture.
bool StorePersistentShadowMap(PersistentShadowMaps& store, const PersistentShadowMapData& data,
                              int32_t lightInstanceID);
size_t GetPersistentShadowMapCount(const PersistentShadowMaps& store);
