/*
 * Hands out renderer IDs from one shared generator and takes them back, with start-up order
 * deciding when that generator exists.
 */
#include "Runtime/Graphics/Renderers/RendererIDGenerator.h"
#include "Runtime/Utilities/IDGenerator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Order -1: created before the default-order start-up callbacks, destroyed after them.
RuntimeStatic<IDGenerator, true> s_RendererIDGenerator(MemLabelId{kMemRendererId}, 16, nullptr, nullptr,
                                                       kStaticCallbackOrderEarly);
} // namespace

uint32_t AllocateRendererID()
{
    // Only the low 24 bits are kept, so an ID is at most 0xFFFFFF.
    return s_RendererIDGenerator->Allocate() & 0xFFFFFFu;
}

void FreeRendererID(uint32_t id)
{
    if (IDGenerator* generator = s_RendererIDGenerator.GetIfCreated())
        generator->Free(id);
}

bool IsRendererIDGeneratorCreated()
{
    return s_RendererIDGenerator.GetIfCreated() != nullptr;
}
