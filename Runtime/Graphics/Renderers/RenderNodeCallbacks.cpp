/*
 * Gives node filling a view of a renderer's materials that works with loaded objects and finished
 * data alone. A job first asks AreMaterialsReady and HasEmptyMaterialSlot, and extracts when the
 * answers allow it. Look-ups go through the optional run, so the check and the extraction that
 * follows can share a result.
 */
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
const Material* LoadedMaterial(int32_t id, RenderNodeReferenceRun* run)
{
    if (run != nullptr)
    {
        // A remembered null is not taken as an answer: it falls through to a new look-up.
        if (const Material* known = run->FindLookedUpMaterial(id))
            return known;
    }
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    const Material* material =
        object != nullptr && object->Is<Material>() ? static_cast<const Material*>(object) : nullptr;
    if (run != nullptr)
        run->RememberLookedUpMaterial(id, material);
    return material;
}
} // namespace

namespace RenderNodeCallbacks
{
bool AreMaterialsReady(const Renderer& renderer, RenderNodeReferenceRun* run)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        const int32_t id = renderer.GetMaterialID(i);
        // An empty slot counts as ready. For slots 5 and 0 this returns true once material 5 is
        // ready, and HasEmptyMaterialSlot reports the other.
        if (id == 0)
            continue;
        const Material* material = LoadedMaterial(id, run);
        if (material == nullptr || !material->IsSharedMaterialDataReady())
            return false;
    }
    return true;
}

RenderNodeMaterialEntry* AllocateMaterialEntries(int count, PageAllocatorCursor& pageCursor, RenderNode& node)
{
    node.materialCount = count;
    // The list pointer stays null until the caller has filled the entries and stores it, so the
    // node does not show unwritten memory.
    node.materials = nullptr;
    if (count < 1)
        return nullptr;
    auto* entries =
        static_cast<RenderNodeMaterialEntry*>(pageCursor.Allocate(sizeof(RenderNodeMaterialEntry) * size_t(count)));
    // The count goes back to 0 with the failed allocation, so that it does not promise entries
    // that are not there.
    if (entries == nullptr)
        node.materialCount = 0;
    return entries;
}

bool HasEmptyMaterialSlot(const Renderer& renderer)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        if (renderer.GetMaterialID(i) == 0)
            return true;
    }
    return false;
}

void ExtractMaterialsForBatcher(const Renderer& renderer, PageAllocatorCursor& pageCursor, RenderNode& node,
                                RenderNodeReferenceRun* run)
{
    const int count = renderer.GetMaterialCount();
    RenderNodeMaterialEntry* entries = RenderNodeCallbacks::AllocateMaterialEntries(count, pageCursor, node);
    if (entries == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The default material of empty slots is made on the main thread on first use, so an
        // empty slot gets no data here; the mesh renderer's job fill defers such renderers.
        const Material* material = LoadedMaterial(renderer.GetMaterialID(i), run);
        // Each entry is raw page memory, so both fields are written even for a slot without a
        // material: null data and queue -1.
        entries[i].sharedMaterialData = material == nullptr ? nullptr
                                        : run != nullptr    ? run->TryAcquireMaterial(*material)
                                                            : material->TryAcquireSharedMaterialData();
        entries[i].customRenderQueue = material != nullptr ? material->GetCustomRenderQueue() : -1;
    }
    node.materials = entries;
}
} // namespace RenderNodeCallbacks
