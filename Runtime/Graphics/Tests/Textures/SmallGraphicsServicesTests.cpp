#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include "Runtime/Graphics/Renderers/EmissionColorProperty.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/Renderers/RendererIDGenerator.h"

namespace
{
TEST(MatrixStack, ANewStackHoldsTheIdentityAlone)
{
    // Built over garbage: only the first matrix and the depth are written.
    alignas(MatrixStack) unsigned char memory[sizeof(MatrixStack)];
    std::memset(memory, 0x7F, sizeof(memory));
    // An optimised build may drop stores made before an object's lifetime begins: the barrier keeps
    // the garbage in place for the constructor to leave alone.
    asm volatile("" : : "r"(memory) : "memory");
    MatrixStack* stack = new (memory) MatrixStack();
    EXPECT_EQ(1, stack->depth);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, stack->GetMatrix().m_Data[i]) << i;
    unsigned char untouched[sizeof(Matrix4x4f)];
    std::memset(untouched, 0x7F, sizeof(untouched));
    EXPECT_EQ(0, std::memcmp(untouched, &stack->matrices[1], sizeof(untouched)));
}

TEST(EmissionColorProperty, NamesEmissionColor)
{
    EXPECT_STREQ("_EmissionColor", GetEmissionColorPropertyName().GetName());
    EXPECT_EQ(FastPropertyName::FromName("_EmissionColor"), GetEmissionColorPropertyName());
}

TEST(RendererIDGenerator, IDsAreDistinctAndAFreedOneComesBackFirst)
{
    ASSERT_TRUE(IsRendererIDGeneratorCreated()) << "made by the start-up walk";
    std::set<uint32_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.insert(AllocateRendererID());
    EXPECT_EQ(5u, ids.size());
    EXPECT_EQ(0u, ids.count(0)) << "0 is no renderer's";
    const uint32_t freed = *ids.begin();
    FreeRendererID(freed);
    EXPECT_EQ(freed, AllocateRendererID());
    for (uint32_t id : ids)
        FreeRendererID(id);
}
} // namespace
