// Property sheet lookup and set: SetVector on a sheet of 32 vectors (find the property by id,
// store the value) against the plainest table that does the same, a vector of (id, offset) pairs
// over a byte buffer. Each iteration sets all 32 properties in a fixed shuffled order.
//
// Then applying a shader pass for a draw whose variants are cached (one cache probe per stage, the
// state set found by key, the values prepared from the material and global sheets, four state
// setters) against what a caller must do at the least: prepare the same values into one buffer
// and hand them with the programs to the device (SetShadersThreadable). The pass's vertex and
// fragment programs read a matrix, four vectors, two floats and a texture each. The device is a
// null device whose binding and state setters only store what they get, so the figures are the
// engine's own work; the aim is ApplyPass at most 1.5 times the direct hand-over.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const int kPropertyCount = 32;
const uint32_t kSeed = 20261228;

std::vector<int32_t> PropertyIds()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kPropertyCount; ++i)
        ids.push_back(FastPropertyName::FromName(("_BenchVector" + std::to_string(i)).c_str()).index);
    return ids;
}

std::vector<int32_t> ShuffledOrder(const std::vector<int32_t>& ids)
{
    std::vector<int32_t> order = ids;
    std::mt19937 random(kSeed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

void BM_SheetSetVector(benchmark::State& state)
{
    const std::vector<int32_t> ids = PropertyIds();
    const std::vector<int32_t> order = ShuffledOrder(ids);
    ShaderPropertySheet sheet(kMemShader);
    const float zero[4] = {0, 0, 0, 0};
    for (int32_t id : ids)
        sheet.SetVector(id, zero, 0);
    float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (auto _ : state)
    {
        for (int32_t id : order)
        {
            value[0] += 1.0f;
            sheet.SetVector(id, value, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
}
BENCHMARK(BM_SheetSetVector);

void BM_PlainPairsSetVector(benchmark::State& state)
{
    const std::vector<int32_t> ids = PropertyIds();
    const std::vector<int32_t> order = ShuffledOrder(ids);
    std::vector<std::pair<int32_t, uint32_t>> table;
    std::vector<uint8_t> values(kPropertyCount * 16);
    for (int i = 0; i < kPropertyCount; ++i)
        table.emplace_back(ids[size_t(i)], uint32_t(i * 16));
    float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (auto _ : state)
    {
        for (int32_t id : order)
        {
            value[0] += 1.0f;
            for (const std::pair<int32_t, uint32_t>& entry : table)
            {
                if (entry.first == id)
                {
                    std::memcpy(values.data() + entry.second, value, 16);
                    break;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
}
BENCHMARK(BM_PlainPairsSetVector);
class BenchmarkGpuProgram : public GpuProgram
{
};

// Takes programs, values and states without recording them.
class QuietDevice : public NullGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const dynamic_array<uint8_t>&, CreateGpuProgramOutput&) override
    {
        return TEVRA_NEW(BenchmarkGpuProgram, kMemGfxDevice)();
    }
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override
    {
        m_Program = programs[kShaderVertex];
        m_Values = values[kShaderFragment];
    }
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetDepthState(const DeviceDepthState* state) override { m_Depth = state; }
    void SetRasterState(const DeviceRasterState* state) override { m_Raster = state; }
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        m_Stencil = state;
        m_Reference = reference;
    }

    const GpuProgram* m_Program = nullptr;
    const uint8_t* m_Values = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int m_Reference = 0;
};

void AddParameters(ShaderSubProgram& variant, ShaderPropertyNameSet* names)
{
    GpuProgramParameters& params = variant.m_Parameters;
    params.AddMatrixParam("_Transform", 0, 1, 0, 4, 4, -1, -1, 1, names);
    params.AddVectorParam("_Color", 64, 1, 0, 4, -1, -1, names);
    params.AddVectorParam("_Tint", 80, 1, 0, 4, -1, -1, names);
    params.AddVectorParam("_MainTex_ST", 96, 1, 0, 4, -1, -1, names);
    params.AddVectorParam("_Light", 112, 1, 0, 4, -1, -1, names);
    params.AddVectorParam("_Gloss", 128, 1, 0, 1, -1, -1, names);
    params.AddVectorParam("_Cutoff", 132, 1, 0, 1, -1, -1, names);
    params.AddTextureParam("_MainTex", 0, 0, false, 2, names);
    params.MakeReady();
}

struct PassFixture
{
    PassFixture()
    {
        SetGfxDevice(&device);
        pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
        for (int stage = kShaderStageVertex; stage <= kShaderStageFragment; ++stage)
        {
            ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, 1);
            const uint8_t code[1] = {'S'};
            ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                "Bench/Shader", 4, code, sizeof(code), &pass->m_UsedProperties, ShaderKeywordSet());
            AddParameters(*variant, &pass->m_UsedProperties);
            program->AddVariant(variant);
            pass->m_State.SetProgram(stage, program);
            program->Release();
        }
        const float color[4] = {0.5f, 0.25f, 1, 1};
        material.SetVector(FastPropertyName::FromName("_Color").index, color, 0);
        material.SetVector(FastPropertyName::FromName("_Tint").index, color, 0);
        material.SetFloat(FastPropertyName::FromName("_Gloss").index, 0, 0.5f);
        material.SetMatrix(FastPropertyName::FromName("_Transform").index, Matrix4x4f::identity, 0);
        material.SetTextureByID(FastPropertyName::FromName("_MainTex").index, 12, 2, 0);
        context.properties.SetVector(FastPropertyName::FromName("_Light").index, color, 0);
        context.properties.SetFloat(FastPropertyName::FromName("_Cutoff").index, 0, 0.1f);
        // The first apply makes the programs and fills the caches.
        pass->ApplyPass(0, &material, context, nullptr, 0, nullptr, nullptr);
    }
    ~PassFixture()
    {
        pass->Release();
        SetGfxDevice(nullptr);
    }

    QuietDevice device;
    ShaderPass* pass = nullptr;
    ShaderPropertySheet material{kMemShader};
    ShaderPassContext context;
};

void BM_ApplyPassCachedVariant(benchmark::State& state)
{
    PassFixture fixture;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fixture.pass->ApplyPass(0, &fixture.material, fixture.context, nullptr, 0, nullptr,
                                                         nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyPassCachedVariant);

// The same programs and values handed over directly: the values prepared into one buffer, then
// the device's binding call.
void BM_PreparedValuesHandedToTheDevice(benchmark::State& state)
{
    PassFixture fixture;
    const ShaderSubProgram* variants[kShaderStageSlotCount] = {};
    size_t bound = 0;
    for (int stage = kShaderStageVertex; stage <= kShaderStageFragment; ++stage)
    {
        variants[stage] = &fixture.pass->m_State.GetProgram(stage)->GetVariant(0);
        bound += variants[stage]->parameters->GetPreparedSizeBound();
    }
    GfxDevice& device = fixture.device;
    for (auto _ : state)
    {
        const GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        size_t offsets[kShaderTypeCount] = {};
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.reserve(bound);
        for (int stage = kShaderStageVertex; stage <= kShaderStageFragment; ++stage)
        {
            const int type = stage - kShaderStageVertex;
            programs[type] = variants[stage]->program;
            params[type] = variants[stage]->parameters;
            offsets[type] = buffer.size();
            params[type]->PrepareValues(&fixture.material, &fixture.context.properties,
                                         device.GetBuiltinShaderValues(), buffer, 0, nullptr, nullptr);
        }
        for (int type = kShaderVertex; type <= kShaderFragment; ++type)
            values[type] = buffer.data() + offsets[type];
        fixture.device.SetShadersThreadable(programs, params, values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreparedValuesHandedToTheDevice);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
