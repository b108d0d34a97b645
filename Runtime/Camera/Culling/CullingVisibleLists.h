#pragma once
// What a scene culling pass found visible in the renderer scene: list 0 holds indices of the
// static entries (absolute), list 1 indices of the dynamic entries (counted from the scene's
// static count).
#include <cstddef>
#include <cstdint>

struct CullingVisibleLists
{
    enum
    {
        kStaticList = 0,
        kDynamicList = 1,
        kListCount = 2
    };
    const int32_t* indices[kListCount] = {nullptr, nullptr};
    size_t counts[kListCount] = {0, 0};
};
