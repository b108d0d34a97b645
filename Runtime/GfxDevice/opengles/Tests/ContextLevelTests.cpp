/*
 * Checks that a context's version lowers the requested level: OpenGL ES 3.2 asked of a 3.1 context
 * gives 3.1.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

namespace
{
TEST(ContextLevelGLES, VersionCapsTheRequest)
{
    EXPECT_EQ(kGLES31, CapLevelByVersionGLES(kGLES32, 3, 1));
}
} // namespace
