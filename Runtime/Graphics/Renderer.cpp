#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector)
{
    for (const PPtr<Material>& material : renderer.m_Materials)
        MarkObjectAsLive(material.GetInstanceID(), collector);
    MarkObjectAsLive(renderer.m_ProbeAnchor.GetInstanceID(), collector);
}
