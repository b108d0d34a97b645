// One declaration per distinct layout, each keeping a copy of its layout.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

namespace
{
// The argument is the one input, so Layout(3) and Layout(4) differ in a single field of the vertex
// channel.
VertexChannelsInfo Layout(uint8_t positionDimension)
{
    // Channels not set below stay zero, which keeps two layouts built with the same argument
    // equal.
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, positionDimension};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, 0, 2};
    return layout;
}

TEST(VertexDeclarationGLES, EqualLayoutsShareOneDeclarationAndADimensionMakesAnother)
{
    VertexDeclarationCacheGLES cache(0);
    VertexDeclaration* first = cache.GetVertexDeclaration(Layout(3));
    VertexDeclaration* again = cache.GetVertexDeclaration(Layout(3));
    VertexDeclaration* wider = cache.GetVertexDeclaration(Layout(4));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, wider);
    const VertexChannelsInfo expected = Layout(4);
    // The temporary passed to the cache for this declaration is gone by now, so the bytes compared
    // must be the declaration's own.
    EXPECT_EQ(0, memcmp(&expected, &static_cast<VertexDeclarationGLES*>(wider)->GetLayout(), sizeof(expected)));
}

TEST(VertexDeclarationGLES, AnEmptyLayoutStillGetsADeclaration)
{
    for (int threadingMode : {0, 2})
    {
        // A fresh cache per mode keeps a declaration made under 0 from answering the lookup under
        // 2.
        VertexDeclarationCacheGLES cache(threadingMode);
        const VertexChannelsInfo empty = {};
        VertexDeclaration* declaration = cache.GetVertexDeclaration(empty);
        ASSERT_NE(nullptr, declaration);
        EXPECT_EQ(0u, declaration->GetStreamMask());
        EXPECT_EQ(declaration, cache.GetVertexDeclaration(empty));
    }
}
} // namespace
