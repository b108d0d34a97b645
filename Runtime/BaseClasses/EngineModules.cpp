// The engine modules' records: each module's requirement table, resolved to class records
// when the modules register.
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct RequirementByID
{
    int32_t componentClassID;
    int32_t requiredClassID;
};

// Pairs whose classes this build does not register have no effect and are not listed.
const RequirementByID kCoreRequirements[] = {
    {kClassIDCamera, kClassIDTransform},       {kClassIDTrailRenderer, kClassIDTransform},
    {kClassIDLineRenderer, kClassIDTransform}, {kClassIDRenderer, kClassIDTransform},
    {kClassIDLight, kClassIDTransform},        {kClassIDLight, kClassIDTransform}, // Light, declared twice
    {kClassIDMeshFilter, kClassIDTransform},   {kClassIDMeshRenderer, kClassIDTransform},
    {kClassIDGUIElement, kClassIDTransform},   {kClassIDGUILayer, kClassIDCamera},
};
const RequirementByID kAudioRequirements[] = {
    {kClassIDAudioListener, kClassIDTransform},
    {kClassIDAudioSource, kClassIDTransform},
};
const RequirementByID kParticleSystemRequirements[] = {
    {kClassIDParticleSystem, kClassIDTransform},
    {kClassIDParticleSystemRenderer, kClassIDTransform},
    {kClassIDParticleSystemRenderer, kClassIDTransform}, // declared twice
};
const RequirementByID kPhysicsRequirements[] = {
    {kClassIDRigidbody, kClassIDTransform},
    {kClassIDCollider, kClassIDTransform},
    {kClassIDBoxCollider, kClassIDTransform},
    {kClassIDSphereCollider, kClassIDTransform},
};

struct ModuleDesc
{
    const char* name;
    const RequirementByID* requirements;
    size_t requirementCount;
};
template <size_t N>
constexpr size_t CountOf(const RequirementByID (&)[N])
{
    return N;
}

const ModuleDesc kModules[kEngineModuleCount] = {
    {"Core", kCoreRequirements, CountOf(kCoreRequirements)},
    {"AI", nullptr, 0},
    {"Animation", nullptr, 0},
    {"Audio", kAudioRequirements, CountOf(kAudioRequirements)},
    {"DSPGraph", nullptr, 0},
    {"GameCenter", nullptr, 0},
    {"JSONSerialize", nullptr, 0},
    {"ParticleSystem", kParticleSystemRequirements, CountOf(kParticleSystemRequirements)},
    {"Physics", kPhysicsRequirements, CountOf(kPhysicsRequirements)},
    {"TevraAnalytics", nullptr, 0},
    {"TevraConnect", nullptr, 0},
    {"TevraWebRequest", nullptr, 0},
    {"Terrain", nullptr, 0},
    {"Video", nullptr, 0},
};

const size_t kMaxPairsPerModule = 16;
ComponentRequirementPair s_Pairs[kEngineModuleCount][kMaxPairsPerModule];
ModuleRegistrationInfo s_Records[kEngineModuleCount];
bool s_Initialized[kEngineModuleCount];
bool s_Registered = false;

void ModuleSecondPhase() {}

// Resolves a module's pairs to class records; pairs naming unregistered classes are left out.
void BuildRecord(int module)
{
    const ModuleDesc& desc = kModules[module];
    size_t count = 0;
    for (size_t i = 0; i < desc.requirementCount && count < kMaxPairsPerModule; ++i)
    {
        const TypeRecord* component = TypeManager::Get().FindTypeByClassID(desc.requirements[i].componentClassID);
        const TypeRecord* required = TypeManager::Get().FindTypeByClassID(desc.requirements[i].requiredClassID);
        if (component == nullptr || required == nullptr)
            continue;
        s_Pairs[module][count++] = ComponentRequirementPair{component, required};
    }
    s_Records[module].table = count != 0 ? s_Pairs[module] : nullptr;
    s_Records[module].entryCount = count;
}
} // namespace

void RegisterEngineModuleRecords()
{
    FAIL_IF(!TypeManager::IsCreated(), "Engine modules registered before the type registry exists");
    ModuleRegistry& registry = GetModuleRegistry();
    for (int module = 0; module < kEngineModuleCount; ++module)
    {
        BuildRecord(module);
        if (!registry.ContainsModule(&s_Records[module]))
            registry.RegisterModule(&s_Records[module], &ModuleSecondPhase, &s_Initialized[module]);
    }
    s_Registered = true;
}

const ModuleRegistrationInfo& GetCoreModuleRegistration()
{
    return s_Records[0];
}

const ModuleRegistrationInfo* GetEngineModuleRegistration(int index)
{
    if (!s_Registered || index < 0 || index >= kEngineModuleCount)
        return nullptr;
    return &s_Records[index];
}

bool IsEngineModuleRegistration(const ModuleRegistrationInfo* info)
{
    return info >= &s_Records[0] && info < &s_Records[kEngineModuleCount];
}

RequirementPairRange RequirementPairsOf(const ModuleRegistrationInfo& info)
{
    if (!IsEngineModuleRegistration(&info) || info.table == nullptr)
        return RequirementPairRange{nullptr, nullptr};
    const ComponentRequirementPair* first = static_cast<const ComponentRequirementPair*>(info.table);
    return RequirementPairRange{first, first + info.entryCount};
}
