#pragma once
// While it lives, every renderer kind fills its render nodes the default way (each renderer's own
// AddAsRenderNode) and the kinds' prepare callbacks are those a test registers. Once the object
// model is up, the engine's renderer classes (mesh, line, trail, ...) have registered callbacks
// that take every renderer of their kind for one of their own class, which a test's plain
// renderer of that kind is not. The callbacks there were come back when it goes.
//
//   ScopedPlainRendererKinds plainKinds;
#include <cstdint>
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"

class ScopedPlainRendererKinds
{
public:
    ScopedPlainRendererKinds()
    {
        for (uint32_t kind = 0; kind < kRendererTypeCount; ++kind)
        {
            m_Saved[kind] = GetRenderNodeTypeCallbacks(kind);
            RegisterRenderNodeTypeCallbacks(kind, nullptr, nullptr);
        }
    }
    ~ScopedPlainRendererKinds()
    {
        for (uint32_t kind = 0; kind < kRendererTypeCount; ++kind)
        {
            const RenderNodeTypeCallbacks& saved = m_Saved[kind];
            RegisterRenderNodeTypeCallbacks(kind, saved.prepareOnMainThread, saved.prepareInJob,
                                            saved.createPrepareData, saved.destroyPrepareData);
        }
    }
    ScopedPlainRendererKinds(const ScopedPlainRendererKinds&) = delete;
    ScopedPlainRendererKinds& operator=(const ScopedPlainRendererKinds&) = delete;

private:
    RenderNodeTypeCallbacks m_Saved[kRendererTypeCount] = {};
};
