#pragma once
// What node filling asks of a renderer's materials off the main thread: whether each slot names
// nothing or a loaded material whose shared data is built and current, and the extraction that
// takes only such data (no loading, no building). The main thread's extraction, which loads and
// builds, is Renderer::ExtractMaterialsForRenderNode.
class PageAllocatorCursor;
class RenderNodeReferenceRun;
class Renderer;
struct RenderNode;
struct RenderNodeMaterialEntry;

namespace RenderNodeCallbacks
{
// A node-preparation job passes its run, which remembers the last material looked up.
bool AreMaterialsReady(const Renderer& renderer, RenderNodeReferenceRun* run = nullptr);
// Whether a slot names no material: its default material is made on the main thread, so job
// fills leave such renderers to it.
bool HasEmptyMaterialSlot(const Renderer& renderer);
// Sets the node's material count and takes room for that many entries from the cursor; the
// entries to fill, or null (count zero, or no room: the node then has no materials).
RenderNodeMaterialEntry* AllocateMaterialEntries(int count, PageAllocatorCursor& pageCursor, RenderNode& node);
// As Renderer::ExtractMaterialsForRenderNode, but a slot's material is only looked up among the
// loaded objects and its shared data taken only when ready (null otherwise). A node-preparation
// job passes its run, which counts the references.
void ExtractMaterialsForBatcher(const Renderer& renderer, PageAllocatorCursor& pageCursor, RenderNode& node,
                                RenderNodeReferenceRun* run = nullptr);
inline bool AlwaysTrue(const Renderer&)
{
    return true;
}
} // namespace RenderNodeCallbacks
