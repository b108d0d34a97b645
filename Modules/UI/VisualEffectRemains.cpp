/*
 * Keeps the visual-effect module's static records, profiler markers and two event name ids, and
 * defines the constructors of the buffer descriptions. The records and markers are built during
 * static initialisation, while the ids wait for a start-up callback. The marker table is completed
 * only when its getter is called, so it must be reached through that getter.
 */
#include "Modules/UI/InterfaceRemains.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// The label decides which allocator the array uses once it grows. The capacity stays 0 from its
// member initialiser.
VFXBufferDesc::VFXBufferDesc() : layout(kMemDefault) {}
VFXBufferDesc::~VFXBufferDesc() = default;
// The base constructor runs first and labels layout, so only the added array needs a label here.
VFXCPUBufferDesc::VFXCPUBufferDesc() : data(kMemDefault) {}
VFXCPUBufferDesc::~VFXCPUBufferDesc() = default;

namespace
{
// The static records the module keeps: an empty CPU buffer description, a record of three
// empty arrays (the third of records that each own four arrays) and ten empty strings.
struct VFXRecordWithArrays
{
    dynamic_array<uint8_t> arrays[4];
};
struct VFXStaticRecord
{
    dynamic_array<uint8_t> first;
    dynamic_array<uint8_t> second;
    dynamic_array<VFXRecordWithArrays> third;
};

// Const and never filled, so its arrays stay empty for the whole run.
const VFXCPUBufferDesc s_EmptyCPUBufferDesc;
const VFXStaticRecord s_StaticRecord;
const core::string s_StaticStrings[10];

ProfilerMarker s_VFXMarkers[] = {
    {kProfilerCategoryVFX, "VFX.MeshSystem.Render"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.Init"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.Update"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.PerStripUpdate"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderPoint"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderPointIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderLine"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderLineIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderTriangle"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderTriangleIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderQuad"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderQuadIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderOctagon"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderOctagonIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderHexahedron"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderHexahedronIndirect"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderMesh"},
    {kProfilerCategoryVFX, "VFX.ParticleSystem.RenderMeshIndirect"},
};
constexpr size_t kVFXMarkerCount = sizeof(s_VFXMarkers) / sizeof(s_VFXMarkers[0]);
// Null pointers until GetVisualEffectMarkerTable fills them. The table below already points at
// this array, so it needs no update afterwards.
const ProfilerMarker* s_VFXMarkerPointers[kVFXMarkerCount];
InterfaceMarkerTable s_VFXMarkerTable = {"visual effects", s_VFXMarkerPointers, kVFXMarkerCount};

// Index 0 is "OnPlay" and index 1 is "OnStop". Both are -1 until the callback runs.
int32_t s_EventIds[2] = {-1, -1};

void InternVisualEffectEvents(void*)
{
    s_EventIds[0] = FastPropertyName::FromName("OnPlay").index;
    s_EventIds[1] = FastPropertyName::FromName("OnStop").index;
}

StaticCallbackNode s_VFXNamesNode(&InternVisualEffectEvents, nullptr, kStaticCallbackOrderAfterDefaults);
} // namespace

// Each call writes the same addresses again, so repeated calls are harmless to earlier holders of
// the table.
const InterfaceMarkerTable& GetVisualEffectMarkerTable()
{
    for (size_t i = 0; i < kVFXMarkerCount; ++i)
        s_VFXMarkerPointers[i] = &s_VFXMarkers[i];
    return s_VFXMarkerTable;
}

const int32_t* GetVisualEffectEventIds()
{
    return s_EventIds;
}

// The two void casts count as uses of records that nothing else refers to, which keeps
// unused-variable warnings away.
const VFXCPUBufferDesc& GetStaticVFXCPUBufferDesc()
{
    (void)s_StaticRecord;
    (void)s_StaticStrings;
    return s_EmptyCPUBufferDesc;
}
