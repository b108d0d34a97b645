#pragma once
// Test support: a created colour-only render texture of a size, the target the command-buffer
// picture tests copy into and render through.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include <gtest/gtest.h>

inline RenderTexture* MakeCommandBufferTarget(int size)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetDepthFormat(0);
    EXPECT_TRUE(texture->Create());
    return texture;
}
