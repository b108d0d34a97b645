// DataBuilder's account of a stored render texture: its description as the engine reads it, and
// whether creation would refuse it (an out-of-range depth or colour format, a size of 0).
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/RenderTextureInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Inspect stores a render texture and returns the inspector's account of it. The same object is
// transferred twice, once to generate the type tree and once to write the bytes, so the two agree
// on the layout. It is destroyed before the account is made, which therefore rests on the stored
// data alone. The test compares the account of a default description in full, then changes one
// field at a time.
std::string Inspect(const RenderTextureDesc& desc)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    texture->SetRenderTextureDesc(desc);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    texture->VirtualTransfer(generate);
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    DestroySingleObject(texture);
    return DescribeStoredRenderTexture(tree, writer.GetData(), writer.GetSize(), false);
}

TEST(RenderTextureInspect, TheAccountTellsTheDescriptionAndARefusal)
{
    // Comes first because Inspect creates an engine object.
    StartObjectModelForTests();
    RenderTextureDesc desc;
    EXPECT_EQ("render texture: 256 x 256, colour format 8, depth format 2, 1 sample, dimension 2, mips -1",
              Inspect(desc));

    const struct
    {
        const char* what;
        void (*change)(RenderTextureDesc&);
        const char* logged;
    } refused[] = {
        {"depth format 3", [](RenderTextureDesc& d) { d.depthFormat = 3; }, "Invalid DepthBufferFormat!"},
        {"colour format 151", [](RenderTextureDesc& d) { d.colorFormat = GraphicsFormat(151); },
         "Invalid format used to a RenderTexture object"},
    };
    for (const auto& c : refused)
    {
        RenderTextureDesc bad;
        c.change(bad);
        // Opened before Inspect, since the message is logged during that call, and renewed for
        // each case so that the first refusal's message cannot count for the second.
        LogCapture capture;
        const std::string account = Inspect(bad);
        EXPECT_NE(std::string::npos, account.find("(refused at creation")) << c.what << ": " << account;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.what;
    }
}
} // namespace
