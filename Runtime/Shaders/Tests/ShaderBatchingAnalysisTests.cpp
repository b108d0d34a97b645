// The batching analysis after a shader's build: per-material buffer sizes and members, material
// values in other buffers, and passes without variants.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/Tests/ShaderBuildTestFixture.h"

namespace
{
class BatchingAnalysisTest : public ShaderBuildTest
{
protected:
    static SerializedSubProgram::ConstantBuffer Buffer(const char* name, int32_t size,
                                                       std::vector<const char*> vectors)
    {
        SerializedSubProgram::ConstantBuffer buffer;
        buffer.m_NameText = name;
        buffer.m_Size = size;
        int32_t offset = 0;
        for (const char* vector : vectors)
        {
            SerializedSubProgram::VectorParameter member;
            member.m_NameText = vector;
            member.m_Index = offset;
            member.m_Type = 0;
            member.m_Dim = 4;
            buffer.m_VectorParams.push_back(member);
            offset += 16;
        }
        return buffer;
    }
    // A pass whose fragment variant holds the buffers.
    SerializedPass PassWithBuffers(const char* name, std::vector<SerializedSubProgram::ConstantBuffer> buffers) const
    {
        SerializedPass pass = Pass(name);
        for (auto& buffer : buffers)
            pass.m_Programs[kProgramSlotFragment].m_SubPrograms[0].m_ConstantBuffers.push_back(buffer);
        return pass;
    }
    Shader* BuildWithColor(const char* name, std::vector<SerializedPass> passes)
    {
        SerializedShader form = Form(std::move(passes));
        SerializedProperty color;
        color.m_Name = "_Color";
        color.m_Type = SerializedProperty::kColor;
        form.m_PropInfo.m_Props.push_back(color);
        return Build(name, form);
    }
};

INSTANTIATE_TEST_SUITE_P(OpenGLES3, BatchingAnalysisTest, testing::Values(int(kGfxRendererOpenGLES3x)));

TEST_P(BatchingAnalysisTest, ReasonsOfSubShadersFromTheirBuffers)
{
    struct Case
    {
        const char* what;
        std::vector<SerializedPass> passes;
        int32_t reason;
        int32_t perMaterialSize;
    };
    const Case kCases[] = {
        {"one per-material buffer holding the colour",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 64, {"_Color"})})},
         kBatchingCompatible,
         64},
        {"per-material buffers of 64 then 80 bytes",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 64, {"_Color"})}),
          PassWithBuffers("B", {Buffer("TevraPerMaterial", 80, {"_Color"})})},
         kBatchingPerMaterialSizesDiffer,
         64},
        {"the material colour in another buffer",
         {PassWithBuffers("A", {Buffer("Globals", 16, {"_Color"})})},
         kBatchingMaterialOutsidePerMaterial,
         -1},
        {"a per-material member that is no property",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 32, {"_Color", "_Stray"})})},
         kBatchingUnknownPerMaterialMember,
         32},
        {"the pass and object values may stand in the per-material buffer",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 48, {"_Color", "_PassValue", "_ObjectId"})})},
         kBatchingCompatible,
         48},
    };
    int n = 0;
    for (const Case& c : kCases)
    {
        Shader* shader = BuildWithColor(("Tevra/Batching" + std::to_string(n++)).c_str(), c.passes);
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        const ShaderImpl& runtime = *shader->GetRuntimeShader();
        EXPECT_EQ(c.reason, runtime.GetSubShader(0).m_BatchingReason) << c.what;
        EXPECT_EQ(c.perMaterialSize, runtime.m_PerMaterialSize) << c.what;
        EXPECT_EQ(c.reason == kBatchingCompatible, runtime.m_AnyBatchingCompatible) << c.what;
    }
}
} // namespace
