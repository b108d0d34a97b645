// Every shader the bundle ships, compiled as the bundle compiles it: each pass's Metal programs
// are made from their stored blobs on the Metal layer and give one render pipeline state, with no
// compile, entry-point or pipeline message.
#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/RenderPipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Walks the shader folder, compiles each .shader file and pairs the Metal vertex and fragment
// programs that share a subshader, pass and keyword set. Each pair is turned into blobs, then into
// device programs, then into a pipeline key for one fixed set of attachment formats. The pipeline
// is requested repeatedly to show that the vertex program's cache keeps a single entry.
TEST(MetalContentShaders, EveryPassGetsItsProgramsAndOnePipeline)
{
    // Declared first, so it is destroyed last, after the shell.
    NSAutoreleasePool pool;
    MetalDeviceTestShell shell;
    // A copy of the global caps, written back at the end so that creating this device leaves no
    // trace for later tests.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(device, nullptr);
    MetalAttachmentFormats formats;
    formats.color[0] = 80; // BGRA8Unorm, the drawable's
    formats.colorCount = 1;
    formats.depth = 260;
    const uint16_t formatIndex = device->InternAttachmentFormats(formats);

    int passes = 0;
    for (const auto& file : std::filesystem::directory_iterator(TEVRA_METAL_SHADERS_FOLDER))
    {
        if (file.path().extension() != ".shader")
            continue;
        ShaderCompileResult compiled;
        ASSERT_TRUE(CompileShaderFile(file.path().string(), compiled)) << file.path();
        // Vertex and fragment program of each pass variant, in emission order.
        std::map<std::pair<std::string, uint32_t>, std::pair<const CompiledShaderProgram*, const CompiledShaderProgram*>> variants;
        for (const CompiledShaderProgram& program : compiled.programs)
        {
            if (program.platform != kShaderPlatformMetal)
                continue;
            // The key reads like "0/1 KEYWORD_A KEYWORD_B": subshader, pass, then global and local
            // keywords. Both stages of a variant build the same text and so meet in one map entry.
            std::string name = std::to_string(program.subShader) + "/" + std::to_string(program.pass);
            for (const std::string& keyword : program.globalKeywords)
                name += " " + keyword;
            for (const std::string& keyword : program.localKeywords)
                name += " " + keyword;
            // A new entry starts with two null pointers, so a variant lacking a stage is caught by
            // the checks below. The stored pointers refer into compiled.programs, which must not
            // change while they are in use.
            auto& pair = variants[{name, 0}];
            (program.stage == 1 ? pair.first : pair.second) = &program;
        }
        for (const auto& variant : variants)
        {
            const std::string what = file.path().filename().string() + " " + variant.first.first;
            ASSERT_NE(variant.second.first, nullptr) << what;
            ASSERT_NE(variant.second.second, nullptr) << what;
            LogCapture log;
            const std::vector<uint8_t> vertexBlob =
                BuildMetalProgramBlob(variant.second.first->entryName, variant.second.first->text);
            const std::vector<uint8_t> fragmentBlob =
                BuildMetalProgramBlob(variant.second.second->entryName, variant.second.second->text);
            GpuProgramMetal* vertex = CreateGpuProgramMetal(kGpuProgramMetalVertex, vertexBlob.data(), vertexBlob.size());
            GpuProgramMetal* fragment =
                CreateGpuProgramMetal(kGpuProgramMetalFragment, fragmentBlob.data(), fragmentBlob.size());
            EXPECT_TRUE(vertex->IsSupported()) << what;
            EXPECT_TRUE(fragment->IsSupported()) << what;
            metal::PipeKey key = metal::MakePipeKey();
            key.vertexProgram = vertex;
            key.fragmentProgram = fragment;
            key.attachmentFormatIndex = formatIndex;
            EXPECT_NE(GetPipelineState(vertex, key), nullptr) << what;
            EXPECT_EQ(GetPipelineState(vertex, key), GetPipelineState(vertex, key)) << what;
            // The cache belongs to the vertex program, which is new for each variant, so the
            // lookups above must have left exactly one entry.
            EXPECT_EQ(vertex->GetPipelineCache().GetCount(), 1u) << what;
            EXPECT_FALSE(log.Contains("Metal")) << what << ": " << log.Text();
            TEVRA_DELETE(vertex, kMemGfxDevice);
            TEVRA_DELETE(fragment, kMemGfxDevice);
            ++passes;
        }
    }
    // Without this, an empty or wrong folder would pass with no shader tested.
    EXPECT_GT(passes, 10);
    // The device is deleted before the saved caps go back, and after the programs made on it.
    TEVRA_DELETE(device, kMemGfxDevice);
    GetGraphicsCaps() = savedCaps;
}
} // namespace
