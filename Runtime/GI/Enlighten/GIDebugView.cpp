/*
 * Holds one global view state and draws it on request. Each draw may first move on to another
 * renderer, then hashes everything the picture depends on and rebuilds the cached texture job only
 * when that key differs from the stored one. The view owns the job, and the job owns the texture,
 * so both go together. Nothing is drawn until the view has been created and while there is no
 * runtime manager.
 */
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeTextureJob.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIDebugDrawing.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
GIDebugView* gGIDebugView = nullptr;

void GIDebugViewHashInto(Hash128& hash, const void* bytes, size_t size)
{
    // The two hash words are both seed and result, so successive calls chain and their order
    // matters.
    SpookyHash::Hash128(bytes, size, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

void GIDebugViewDropTexture(GIDebugView& view)
{
    // Deleting the job also destroys the texture it built. Pointer and key are cleared together so
    // that the next draw builds anew.
    if (view.cachedJob != nullptr)
        TEVRA_DELETE(view.cachedJob, kMemGI);
    view.cachedJob = nullptr;
    view.cachedKey = Hash128();
}

// The next candidate renderer of the active scene mapping (terrains would count their first
// chunk only; the engine has none).
void GIDebugViewCycle(GIDebugView& view)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t count = int32_t(mapping.m_Renderers.size());
    if (count == 0)
        return;
    // The remainder keeps the sign of a negative currentEntry, which is a public field: with 5
    // renderers, -3 gives -2 and then 3. Going past the end wraps, so 4 gives 0.
    int32_t next = (view.currentEntry + 1) % count;
    if (next < 0)
        next += count;
    view.currentEntry = next;
    const EnlightenRendererInformation& entry = mapping.m_Renderers[size_t(next)];
    view.rendererInstanceID = entry.renderer;
    // A renderer whose system index is out of range is still selected and gets its box, with a
    // default hash for the system.
    view.system = entry.systemId >= 0 && size_t(entry.systemId) < mapping.m_Systems.size()
                      ? mapping.m_Systems[size_t(entry.systemId)].inputSystemHash
                      : Hash128();
}
} // namespace

bool HasGIDebugView()
{
    return gGIDebugView != nullptr;
}

GIDebugView* GetGIDebugView()
{
    return gGIDebugView;
}

void CreateGIDebugView()
{
    // A second call keeps the existing view and its settings.
    if (gGIDebugView == nullptr)
        gGIDebugView = TEVRA_NEW_ALIGNED(GIDebugView, kMemGI, 16)();
}

void DestroyGIDebugView()
{
    if (gGIDebugView == nullptr)
        return;
    // The view holds the job by raw pointer and has no destructor to free it, so the job goes
    // first.
    GIDebugViewDropTexture(*gGIDebugView);
    TEVRA_DELETE(gGIDebugView, kMemGI);
    gGIDebugView = nullptr;
}

Hash128 ComputeGIDebugViewKey(int32_t kind, const Hash128& system, int32_t albedoPasses, int32_t uploads)
{
    Hash128 key;
    GIDebugViewHashInto(key, &kind, sizeof(kind));
    GIDebugViewHashInto(key, &system, sizeof(system));
    // Only the counter that affects the kind enters the key. An albedo view is rebuilt when the
    // passes go from 4 to 5 but not after an upload; a kind in neither group depends on kind and
    // system alone.
    if (kind == kGISystemTextureAlbedo || kind == kGISystemTextureEmissive)
        GIDebugViewHashInto(key, &albedoPasses, sizeof(albedoPasses));
    else if (kind == kGISystemTextureIrradiance || kind == kGISystemTextureDirectionality ||
             kind == kGISystemTextureInputWorkspace)
        GIDebugViewHashInto(key, &uploads, sizeof(uploads));
    return key;
}

void DrawGIDebugView()
{
    GIDebugView* view = gGIDebugView;
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (view == nullptr || manager == nullptr)
        return;
    if (view->autoCycle && !view->paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > view->nextSwitchTime)
        {
            // The next switch is counted from now, not from the missed time: with an interval of
            // 2, a switch at 10.3 sets 12.3. A long pause is thus followed by one switch and not a
            // burst.
            view->nextSwitchTime = now + double(view->interval);
            GIDebugViewCycle(*view);
        }
    }
    // The view stores an instance ID instead of a pointer, so a renderer that no longer exists
    // resolves to null and ends the draw here.
    Renderer* renderer = DynamicObjectCast<Renderer>(Object::IDToPointer(view->rendererInstanceID));
    if (renderer == nullptr)
        return;
    const Hash128 key = ComputeGIDebugViewKey(view->kind, view->system, manager->GetAlbedoPassCount(),
                                              manager->GetOutputUploadCount());
    if (key != view->cachedKey || view->cachedJob == nullptr)
    {
        GIDebugViewDropTexture(*view);
        view->cachedJob = TEVRA_NEW(EnlightenRuntimeTextureJob, kMemGI)(view->kind, view->system);
        view->cachedJob->CreateRuntimeTexture();
        // The key is stored even when the build failed, so a failure is not retried on each draw
        // but only once the key changes.
        view->cachedKey = key;
    }
    const AABB bounds = renderer->GetWorldBounds();
    DrawWireBounds(bounds.m_Center, bounds.m_Extent);
    // The box is already drawn at this point and so appears even when the system has no texture to
    // show.
    Texture2D* texture = view->cachedJob->GetResult() == kRuntimeTextureSuccess ? view->cachedJob->GetTexture() : nullptr;
    if (texture == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    // Read before the override, or the restore below would write back the pinned mode.
    const int32_t ownFilter = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(view->pinnedFilterMode);
    DrawGITextureView(texture, view->kind, view->exposure, screen != nullptr ? screen->GetWidth() : 0,
                      screen != nullptr ? screen->GetHeight() : 0);
    texture->SetFilterMode(ownFilter);
}
