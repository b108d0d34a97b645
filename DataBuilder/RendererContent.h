#pragma once
// The settings of a mesh renderer made from the content (a "MeshRenderer" entry of a prefab's or
// map object's "components"). Every stored field of the renderer has its setting:
//   "enabled", "receiveShadows", "dynamicOccludee" (true or false); "castShadows",
//   "motionVectors", "reflectionProbeUsage" 0..3; "lightProbeUsage" 0..4; "renderingLayerMask"
//   (a 32-bit mask); "rendererPriority" (a whole number); "lightmapIndex",
//   "lightmapIndexDynamic" 0..65535; "lightmapTilingOffset", "lightmapTilingOffsetDynamic"
//   [x, y, z, w]; "materials" [null or "Name", ...] (its slots: empty, or the content's material
//   of that name, set once the file's materials are made); "staticBatchInfo" [first sub-mesh, sub-mesh count] (no further than the slots);
//   "sortingLayerID" (a whole number); "sortingLayer", "sortingOrder" -32768..32767;
//   "probeAnchor", "staticBatchRoot" ("@Name": that object's transform) and
//   "lightProbeVolumeOverride" ("@Name": that game object), set once every object is made.
//
//   std::vector<RendererReference> references;
//   if (!SetRendererValue(*renderer, name, value, references)) ... refuse the setting
//   ... once every object exists: ApplyRendererReference(reference, *objectOfItsName)
#include <string>
#include <vector>
#include "Platform/Foundation/RapidJson.h"

class GameObject;
class Renderer;

// A reference of a renderer to another object of the content, by the object's name.
struct RendererReference
{
    enum Field
    {
        kProbeAnchor,
        kStaticBatchRoot,
        kLightProbeVolumeOverride,
        // objectName is a material's name, slot the material slot it fills.
        kMaterial,
        // objectName is a mesh's name, slot the particle renderer's mesh slot it fills.
        kParticleMesh,
    };
    Renderer* renderer;
    Field field;
    std::string objectName;
    int slot = 0;
};

// One setting; false for a name the renderer does not have or a value it does not take. A
// reference is added to references rather than set.
bool SetRendererValue(Renderer& renderer, const std::string& name, const rapidjson::Value& value,
                      std::vector<RendererReference>& references);

// After every setting of the entry: false with the reason when the settings do not fit together
// (a static batch range past the material slots, which the reader would cut short).
bool CheckRendererSettings(const Renderer& renderer, std::string& error);

// Points the reference's field at the object (its transform for an anchor or a batch root); not
// for a material reference.
void ApplyRendererReference(const RendererReference& reference, GameObject& object);
