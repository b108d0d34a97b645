#pragma once
// Test check shared by the muscle clip's and the clip's corruption tests: whatever a reader made
// of its input, every offset pointer of the constant stays inside the allocator that owns it.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"

inline void ExpectInsideAllocator(const skelvor::animation::ClipMuscleConstant& c,
                                  const skelvor::memory::ChainedAllocator& allocator)
{
    EXPECT_TRUE(allocator.Owns(&c, sizeof(c)));
    auto expectArray = [&](const void* data, uint32_t count, size_t size, const char* what) {
        if (data != nullptr || count != 0)
        {
            EXPECT_TRUE(allocator.Owns(data, size_t(count) * size)) << what << " count " << count;
        }
    };
    expectArray(c.m_ValueArrayDelta.Get(), c.m_ValueArrayDeltaCount, 8, "m_ValueArrayDelta");
    expectArray(c.m_ValueArrayReferencePose.Get(), c.m_ValueArrayReferencePoseCount, 4, "m_ValueArrayReferencePose");
    if (const skelvor::animation::Clip* clip = c.m_Clip.Get())
    {
        EXPECT_TRUE(allocator.Owns(clip, sizeof(*clip)));
        expectArray(clip->m_StreamedClip.data.Get(), clip->m_StreamedClip.dataSize, 4, "streamed data");
        expectArray(clip->m_DenseClip.m_SampleArray.Get(), clip->m_DenseClip.m_SampleArraySize, 4, "samples");
        expectArray(clip->m_ConstantClip.data.Get(), clip->m_ConstantClip.dataSize, 4, "constant data");
    }
}
