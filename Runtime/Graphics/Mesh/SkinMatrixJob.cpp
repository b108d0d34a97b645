#include "Runtime/Graphics/Mesh/SkinMatrixJob.h"
#include <atomic>

namespace
{
// Read from the skinning jobs, written at module start-up and shutdown.
std::atomic<SkinMatrixHook> s_SkinMatrixHook{nullptr};
} // namespace

void SetSkinMatrixHook(SkinMatrixHook hook)
{
    s_SkinMatrixHook.store(hook, std::memory_order_release);
}

SkinMatrixHook GetSkinMatrixHook()
{
    return s_SkinMatrixHook.load(std::memory_order_acquire);
}
