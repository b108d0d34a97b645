#pragma once
// What node filling asks of a renderer's materials off the main thread: whether each slot names
// nothing or a loaded material whose shared data is built and current, and the extraction that
// takes only such data (no loading, no building). The main thread's extraction, which loads and
// builds, is Renderer::ExtractMaterialsForRenderNode.
class PageAllocatorCursor;
class Renderer;
struct RenderNode;

namespace RenderNodeCallbacks
{
bool AreMaterialsReady(const Renderer& renderer);
// As Renderer::ExtractMaterialsForRenderNode, but a slot's material is only looked up among the
// loaded objects and its shared data taken only when ready (null otherwise).
void ExtractMaterialsForBatcher(const Renderer& renderer, PageAllocatorCursor& pageCursor, RenderNode& node);
inline bool AlwaysTrue(const Renderer&)
{
    return true;
}
} // namespace RenderNodeCallbacks
