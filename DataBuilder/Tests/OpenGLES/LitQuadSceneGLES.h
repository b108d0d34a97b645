#pragma once
// Test and benchmark support: the GLSL ES text of a content shader's pass as the shader compiler
// makes it, and a small scene drawn through any device: a unit quad with position, normal and
// texture coordinates, a 2 x 2 checker texture, one directional light and a perspective camera.
//
//   std::string text;
//   ASSERT_TRUE(FindContentPassTextGLES("Standard.shader", "VERTEXLIT", {}, text));
//   LitQuadSceneGLES scene;
//   scene.Create(device);
//   scene.SetCameraAndLight(device, 64, 48);
//   scene.Draw(device);
//   scene.Release(device);
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Containers/DynamicArray.h"

// The combined GLES 3 text of a compiled shader's pass (by name) for exactly these keywords.
inline bool FindPassTextGLES(const ShaderCompileResult& compiled, const char* passName,
                             const std::vector<std::string>& keywords, std::string& text)
{
    for (const CompiledShaderProgram& entry : compiled.programs)
    {
        if (entry.platform != kShaderPlatformGLES3 || entry.text.empty() || entry.passName != passName)
            continue;
        std::vector<std::string> all = entry.globalKeywords;
        all.insert(all.end(), entry.localKeywords.begin(), entry.localKeywords.end());
        if (all != keywords)
            continue;
        text = entry.text;
        return true;
    }
    return false;
}

// The same for a shader file of the content.
inline bool FindContentPassTextGLES(const char* file, const char* passName, const std::vector<std::string>& keywords,
                                    std::string& text)
{
    ShaderCompileResult compiled;
    return CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + file, compiled) &&
           FindPassTextGLES(compiled, passName, keywords, text);
}

// A built-in vector of the device's store by its shader name (false: not a built-in vector).
inline bool SetBuiltinVectorGLES(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    const FastPropertyName id = FastPropertyName::FromName(name);
    const uint32_t bits = static_cast<uint32_t>(id.index);
    if ((bits & FastPropertyName::kBuiltinTagMask) != FastPropertyName::kBuiltinVectorTag)
        return false;
    float* vector = device.GetBuiltinParamValues().vectors[bits & FastPropertyName::kBuiltinIndexMask];
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    vector[3] = w;
    return true;
}

struct LitQuadSceneGLES
{
    static constexpr uint32_t kStride = 32;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    TextureID checker = 0;
    DrawBuffersRange range;

    void Create(GfxDevice& device)
    {
        // Position, normal (+z), texture coordinate.
        const float quad[4][8] = {
            {-1, -1, 0, 0, 0, 1, 0, 0},
            {1, -1, 0, 0, 0, 1, 1, 0},
            {1, 1, 0, 0, 0, 1, 1, 1},
            {-1, 1, 0, 0, 0, 1, 0, 1},
        };
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(quad);
        vertexDesc.stride = kStride;
        vertices = device.CreateBuffer(vertexDesc);
        device.UpdateBuffer(vertices, quad, 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(triangles);
        indexDesc.stride = 2;
        indexDesc.target = kGfxBufferTargetIndex;
        indices = device.CreateBuffer(indexDesc);
        device.UpdateBuffer(indices, triangles, 0);

        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
        declaration = device.GetVertexDeclaration(layout);

        // Light and dark squares, sampled without filtering so that the edges stay sharp.
        const uint8_t pixels[16] = {235, 235, 235, 255, 40, 60, 150, 255, 40, 60, 150, 255, 235, 235, 235, 255};
        checker = device.CreateDeviceTextureID();
        device.UploadTexture2D(checker, 2, pixels, sizeof(pixels), 2, 2, kFormatRGBA8_UNorm, 1, 0);
        GfxTextureSamplerSettings sampler;
        sampler.filterMode = 0;
        sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
        device.SetTextureParams(checker, sampler);

        range.topology = kPrimitiveTriangles;
        range.indexCount = 6;
        range.vertexCount = 4;
    }

    // The camera two and a half units back looking at the quad, which leans away by 55 degrees
    // and turns by 20 about the vertical; a light from the upper right behind the camera.
    void SetCameraAndLight(GfxDevice& device, int width, int height)
    {
        Matrix4x4f projection;
        projection.SetPerspective(50.0f, float(width) / float(height), 0.3f, 20.0f);
        device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(0.0f, 0.15f, -2.6f));
        device.SetViewMatrix(view);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(QuadWorld());
        device.SetViewport(Rectf(0.0f, 0.0f, float(width), float(height)));

        SetBuiltinVectorGLES(device, "glstate_lightmodel_ambient", 0.08f, 0.08f, 0.1f, 1.0f);
        // A directional light: w 0, the direction towards the light in view space.
        const float lx = 0.45f, ly = 0.6f, lz = 0.66f, length = std::sqrt(lx * lx + ly * ly + lz * lz);
        SetBuiltinVectorGLES(device, "tevra_LightColor0", 0.8f, 0.72f, 0.6f, 1.0f);
        SetBuiltinVectorGLES(device, "tevra_LightPosition0", lx / length, ly / length, lz / length, 0.0f);
        SetBuiltinVectorGLES(device, "tevra_LightAtten0", 0.0f, 1.0f, 0.0f, 0.0f);
        for (int light = 1; light < 4; ++light)
        {
            const std::string index = std::to_string(light);
            SetBuiltinVectorGLES(device, ("tevra_LightColor" + index).c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
            SetBuiltinVectorGLES(device, ("tevra_LightPosition" + index).c_str(), 0.0f, 0.0f, 1.0f, 0.0f);
            SetBuiltinVectorGLES(device, ("tevra_LightAtten" + index).c_str(), 0.0f, 1.0f, 0.0f, 0.0f);
        }
    }

    static Matrix4x4f QuadWorld()
    {
        const float lean = -55.0f * 3.14159265f / 360.0f, turn = 20.0f * 3.14159265f / 360.0f;
        const Quaternionf leanRotation(std::sin(lean), 0.0f, 0.0f, std::cos(lean));
        const Quaternionf turnRotation(0.0f, std::sin(turn), 0.0f, std::cos(turn));
        Matrix4x4f world;
        world.SetTR(Vector3f(0.0f, 0.0f, 0.0f), turnRotation * leanRotation);
        return world;
    }

    void Draw(GfxDevice& device) const
    {
        GfxBuffer* streams[1] = {vertices};
        device.DrawBuffers(indices, 2, streams, nullptr, 1, &range, 1, declaration);
    }

    void Release(GfxDevice& device)
    {
        if (vertices != nullptr)
            device.DeleteBuffer(vertices);
        if (indices != nullptr)
            device.DeleteBuffer(indices);
        if (checker != 0)
            device.DeleteTexture(checker);
        vertices = indices = nullptr;
        checker = 0;
    }
};

// A white material sampling texture (a 2 x 2 texture) as _MainTex at unit scale, no offset.
inline void MakeTexturedMaterialGLES(ShaderPropertySheet& sheet, TextureID texture)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    sheet.SetVector(FastPropertyName::FromName("_Color").index, white, 0);
    const TexturePropertyKey key(FastPropertyName::FromName("_MainTex").index);
    sheet.SetTextureWithSize(key, texture, 2, 2, 0.5f, 0.5f);
    const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
    sheet.SetTextureScaleOffset(key, scale, offset);
}

// The pass's programs and values bound the way a pass applies them: prepared here and handed to a
// device that runs on the render thread, else handed over with the sheets.
inline void BindPassVariantGLES(GfxDevice& device, ShaderSubProgram& variant, const ShaderPropertySheet& material)
{
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
    {
        dynamic_array<uint8_t> values(kMemTempAlloc);
        variant.parameters->PrepareValues(&material, nullptr, device.GetBuiltinShaderValues(), values, 0, nullptr,
                                          nullptr);
        const GpuProgram* programs[kShaderTypeCount] = {variant.program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {variant.parameters};
        const uint8_t* prepared[kShaderTypeCount] = {values.data()};
        threadable->SetShadersThreadable(programs, parameters, prepared);
    }
    else
    {
        const ShaderSubProgram* stages[kShaderTypeCount] = {&variant};
        device.SetShadersMainThread(stages, &material, nullptr);
    }
    device.ClearMatrixChangeFlags();
}
