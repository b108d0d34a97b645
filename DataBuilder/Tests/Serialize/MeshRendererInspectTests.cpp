// The account `DataBuilder inspect` gives of a stored mesh renderer through the engine's own
// reader: every stored field, in either byte order, and a renderer whose bytes are cut short.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace
{
struct RendererInspectCase
{
    const char* name;
    bool bigEndian;
};
void PrintTo(const RendererInspectCase& value, std::ostream* out)
{
    *out << value.name;
}

class MeshRendererInspectTest : public SerializedFileTest, public testing::WithParamInterface<RendererInspectCase>
{
protected:
    void SetUp() override
    {
        SerializedFileTest::SetUp();
        // Made apart from any game object or renderer scene: only its stored fields matter here.
        m_Renderer = NewObjectUnregistered<MeshRenderer>(kMemRenderer);
        Object::AllocateInstanceIDAndRegister(m_Renderer);
        m_Renderer->Reset();
    }
    void TearDown() override
    {
        DestroySingleObject(m_Renderer);
        SerializedFileTest::TearDown();
    }

    // The text `inspect` prints for the file holding the given writer's objects.
    std::string Inspect(SerializedFileWriter& writer)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(bytes));
        WriteFile("renderer.assets", std::string(bytes.begin(), bytes.end()));
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunDataBuilder({"inspect", PathOf("renderer.assets")}, out, err), 0) << err.str();
        return out.str();
    }

    MeshRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_P(MeshRendererInspectTest, EveryStoredFieldIsReadBackByTheEnginesReader)
{
    MeshRenderer& renderer = *m_Renderer;
    renderer.SetCastShadows(3);
    renderer.SetReceiveShadows(0);
    renderer.SetDynamicOccludee(0);
    renderer.SetMotionVectors(2);
    renderer.SetLightProbeUsage(3);
    renderer.SetReflectionProbeUsage(0);
    renderer.SetRenderingLayerMask(0x80000102u);
    renderer.SetRendererPriority(-123456);
    renderer.SetLightmapIndex(7);
    renderer.SetLightmapIndexDynamic(65535);
    renderer.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, -2.0f, 8.0f));
    renderer.SetLightmapTilingOffsetDynamic(Vector4f(1.5f, -0.75f, 3.0f, 0.125f));
    renderer.SetMaterialCount(4);
    renderer.SetStaticBatchInfo(513, 3);
    renderer.SetSortingLayerID(-99);
    renderer.SetSortingLayer(-32768);
    renderer.SetSortingOrder(32767);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = GetParam().bigEndian;
    SerializedFileWriter writer(settings);
    ASSERT_TRUE(writer.AddObject(renderer, 5));
    const std::string text = Inspect(writer);

    EXPECT_NE(text.find("  object 5: MeshRenderer (class 23)"), std::string::npos) << text;
    // Every field differs from the defaults and the wide ones use their high bytes: a field read
    // from the wrong place or in the wrong byte order shows here.
    EXPECT_NE(text.find("    renderer: enabled; cast shadows 3, no shadows, not a dynamic occludee, motion vectors 2,\n"
                        "      light probes 3, reflection probes 0; rendering layers 0x80000102, priority -123456\n"
                        "      lightmap 7 (0.5, 0.25, -2, 8), dynamic lightmap 65535 (1.5, -0.75, 3, 0.125); "
                        "4 material slots\n"
                        "      static batch from sub-mesh 513, 3 sub-meshes; sorting layer ID -99, layer -32768, "
                        "order 32767\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("DATA DOES NOT FOLLOW ITS TREE"), std::string::npos) << text;
}

TEST_P(MeshRendererInspectTest, ARendererCutShortIsReportedAsUnreadable)
{
    TypeTree tree;
    GenerateTypeTreeCached(m_Renderer, kTransferPlayerFile | kTransferGeneratedTypeTree, tree);
    ASSERT_GT(tree.GetNodeCount(), 0);
    // Its game object, the enabled flag and the six flag bytes, padded: the layer mask and all
    // after it are missing.
    const std::vector<uint8_t> cut(20, 0);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = GetParam().bigEndian;
    SerializedFileWriter writer(settings);
    ASSERT_TRUE(writer.AddRawObject(5, kClassIDMeshRenderer, &tree, cut.data(), cut.size()));
    const std::string text = Inspect(writer);

    EXPECT_NE(text.find("    renderer: its data could not be read\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DATA DOES NOT FOLLOW ITS TREE"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MeshRendererInspectTest,
                         testing::Values(RendererInspectCase{"LittleEndian", false},
                                         RendererInspectCase{"BigEndian", true}),
                         [](const testing::TestParamInfo<RendererInspectCase>& info) { return info.param.name; });
