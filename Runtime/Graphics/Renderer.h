#pragma once
// A renderer's references to other objects, as the unused-asset collection reads them: the
// materials it draws with ("m_Materials"), the transform its light probes are sampled at
// ("m_ProbeAnchor"), the root of its static batch ("m_StaticBatchRoot") and the game object whose
// probe volume overrides its own ("m_LightProbeVolumeOverride"). The renderer component of the
// graphics layer replaces this record with the same fields.
//
//   // A renderer class's tracing step of the collection:
//   MarkRendererReferencesAsLive(renderer, collector);
//   MarkObjectAsLive(meshRenderer.m_AdditionalVertexStreams.GetInstanceID(), collector);
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class GameObject;
class Material;
class Transform;
struct GarbageCollectorThreadState;

class Renderer
{
public:
    Renderer() : m_Materials(kMemDynamicArray) {}

    dynamic_array<PPtr<Material>> m_Materials;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<GameObject> m_LightProbeVolumeOverride;
};

// Marks every material of the list (in list order), then the probe anchor. The static batch root
// and the probe volume override are not marked here. Empty slots, unknown and already marked
// objects are ignored by the marking itself.
void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector);
