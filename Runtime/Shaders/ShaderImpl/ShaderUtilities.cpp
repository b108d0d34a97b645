/*
 * Sets up and tears down the shader subsystem's shared state and fills in built-in shader values.
 * The time path runs from SetBuiltinTimeParameters, which picks the clock values, through
 * WriteBuiltinTimeParameters, which derives the vectors, to the writers that resolve a name to a
 * slot and store four floats. The writers drop unknown names and slots silently and leave the
 * dirty flag to their caller.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
MemLabelId* s_LabelCell = nullptr;

void InitializeShaderSubsystemCallback(void*)
{
    InitializeShaderSubsystem();
}

void CleanupShaderSubsystemCallback(void*)
{
    CleanupShaderSubsystem();
}

StaticCallbackNode s_ShaderSubsystemNode(&InitializeShaderSubsystemCallback, &CleanupShaderSubsystemCallback,
                                         kStaticCallbackOrderEarly);
} // namespace

MemLabelId GetShaderAllocationLabel()
{
    return s_LabelCell != nullptr ? *s_LabelCell : kMemShader;
}

void InitializeShaderSubsystem()
{
    // The guard keeps a repeated call from leaking the first cell.
    if (s_LabelCell == nullptr)
        s_LabelCell = TEVRA_NEW(MemLabelId, kMemShader)(kMemShader);
    InitializeGlobalKeywordMap();
    ShaderTags::Initialize();
}

void CleanupShaderSubsystem()
{
    ShaderTags::Cleanup();
    CleanupGlobalKeywordMap();
    if (s_LabelCell != nullptr)
    {
        TEVRA_DELETE(s_LabelCell, kMemShader);
        // Null makes GetShaderAllocationLabel fall back to kMemShader and lets a later
        // initialization make a new cell.
        s_LabelCell = nullptr;
    }
}

void WriteBuiltinTimeParameters(BuiltinShaderValues& values, float t, float dt, float smoothDt)
{
    const float last = t - dt;
    // For t = 10 this stores (0.5, 10, 20, 30); with dt = 0.5, _LastTime holds the same multiples
    // of 9.5.
    WriteBuiltinVector(values, "_Time", t / 20.0f, t, t * 2.0f, t * 3.0f);
    WriteBuiltinVector(values, "_LastTime", last / 20.0f, last, last * 2.0f, last * 3.0f);
    WriteBuiltinVector(values, "_SinTime", std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    WriteBuiltinVector(values, "_CosTime", std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float pi = 3.1415927f;
    // For a positive t, fmod wraps each multiple into the range below pi: t = 4 gives about 0.858
    // in x and 8 - 2 * pi, about 1.717, in y.
    WriteBuiltinVector(values, "_PiTime", std::fmod(t, pi), std::fmod(t * 2.0f, pi), std::fmod(t * 3.0f, pi),
                       std::fmod(t * 4.0f, pi));
    // Clamped so that shaders dividing by them never see a stall's or a first frame's extremes.
    const float d = std::clamp(dt, 0.005f, 0.2f);
    const float s = std::clamp(smoothDt, 0.005f, 0.2f);
    // The clamp keeps the reciprocals between 5 and 200: dt = 0 is stored as 0.005 with 200, dt =
    // 1 as 0.2 with 5.
    WriteBuiltinVector(values, "tevra_DeltaTime", d, 1.0f / d, s, 1.0f / s);
    values.dirty = true;
}

void SetBuiltinTimeParameters(double t)
{
    if (!IsGfxDevice())
        return;
    // Without a time manager (tools, tests) time stands still at 0.
    const TimeManager* time = GetTimeManagerPtr();
    if (t < 0)
        t = time != nullptr ? time->GetCurTime() : 0.0;
    // An explicit t replaces only the clock; the deltas still come from the time manager.
    WriteBuiltinTimeParameters(GetGfxDevice().GetBuiltinParamValues(), static_cast<float>(t),
                               time != nullptr ? time->GetDeltaTime() : 0.0f,
                               time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
}

void WriteBuiltinVector(BuiltinShaderValues& values, const char* name, float x, float y, float z, float w)
{
    int32_t index = -1;
    if (FindBuiltinVectorParam(name, &index))
        WriteBuiltinVectorAt(values, index, x, y, z, w);
}

void WriteBuiltinVectorAt(BuiltinShaderValues& values, int slot, float x, float y, float z, float w)
{
    if (slot < 0 || slot >= BuiltinShaderValues::kVectorCount)
        return;
    float* vector = values.vectors[slot];
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    vector[3] = w;
}

void WriteBuiltinMatrix(BuiltinShaderValues& values, const char* name, const Matrix4x4f& value)
{
    int32_t index = -1;
    // An index outside the matrix table is dropped just like an unknown name.
    if (FindBuiltinMatrixProperty(name, &index) && index >= 0 && index < kBuiltinMatrixCount)
        values.matrices[index] = value;
}
