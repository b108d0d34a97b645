/*
 * Builds the vertex and fragment programs that draw a clear, together with the parameter tables
 * that describe their constants. Create works on local pointers and stores the programs only at
 * the end, so a failed attempt leaves the object empty; Destroy returns it to that state.
 */
#include "Runtime/GfxDevice/metal/ClearShaderMetal.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceShaderSources.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr const char* kClearShaderName = "Hidden/InternalClearMetal";
}

bool ClearShaderMetal::Create()
{
    // m_Vertex stands for the whole set, because it is assigned only after everything else has
    // succeeded.
    if (m_Vertex != nullptr)
        return true;
    const size_t length = strlen(kMetalClearShaderSource);
    GpuProgramMetal* vertex = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
    GpuProgramMetal* fragment = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
    // A failed vertex program skips the fragment compile; either failure deletes both, as no
    // member owns them yet.
    if (!vertex->CreateFromSource(1, kMetalClearShaderSource, length, "mtlClearVertexShader") ||
        !fragment->CreateFromSource(2, kMetalClearShaderSource, length, "mtlClearFragmentShader"))
    {
        TEVRA_LOG_ERROR("Metal: the clear shader's functions are missing");
        TEVRA_DELETE(vertex, kMemGfxDevice);
        TEVRA_DELETE(fragment, kMemGfxDevice);
        return false;
    }
    vertex->SetName(kClearShaderName);
    fragment->SetName(kClearShaderName);
    int32_t inputs[kShaderChannelCount];
    // -1 means that the program has no attribute for the channel. Only position (attribute 0) and
    // colour (attribute 3) are read, and the mask below must name the same two channels.
    for (int32_t& input : inputs)
        input = -1;
    inputs[kShaderChannelVertex] = 0;
    inputs[kShaderChannelColor] = 3;
    vertex->SetVertexInputs((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), inputs);

    m_VertexParameters = TEVRA_NEW(GpuProgramParameters, kMemGfxDevice)();
    // 128 bytes hold two 4x4 float matrices of 64 bytes each, at offsets 0 and 64.
    const int globals = m_VertexParameters->AddConstantBuffer("VGlobals", 128, 0, nullptr);
    m_VertexParameters->AddMatrixParam("tevra_ObjectToWorld", 0, 0, 0, 4, 4, globals, -1, 0, nullptr);
    m_VertexParameters->AddMatrixParam("tevra_MatrixVP", 64, 0, 0, 4, 4, globals, -1, 0, nullptr);
    m_VertexParameters->MakeReady();
    m_FragmentParameters = TEVRA_NEW(GpuProgramParameters, kMemGfxDevice)();
    m_FragmentParameters->MakeReady();
    m_Vertex = vertex;
    m_Fragment = fragment;
    return true;
}

void ClearShaderMetal::Destroy()
{
    if (m_Vertex != nullptr)
        TEVRA_DELETE(m_Vertex, kMemGfxDevice);
    if (m_Fragment != nullptr)
        TEVRA_DELETE(m_Fragment, kMemGfxDevice);
    if (m_VertexParameters != nullptr)
        TEVRA_DELETE(m_VertexParameters, kMemGfxDevice);
    if (m_FragmentParameters != nullptr)
        TEVRA_DELETE(m_FragmentParameters, kMemGfxDevice);
    // Nulling the pointers lets Destroy run again from the destructor and lets Create rebuild.
    m_Vertex = m_Fragment = nullptr;
    m_VertexParameters = m_FragmentParameters = nullptr;
}
