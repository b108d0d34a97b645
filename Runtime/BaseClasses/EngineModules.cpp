// The engine modules' records: each module's requirement table over the static class records.
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct RequirementByID
{
    int32_t componentClassID;
    int32_t requiredClassID;
};

// The declarations, as class IDs, in table order. Pairs naming classes this build does not have
// would never take effect and are not listed.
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
// The animation module's six components requiring a transform are none of this build's classes.

constexpr size_t kMaxPairsPerTable = 16;

// A table whose pairs are the class IDs' static records, filled once.
struct ResolvedTable
{
    ComponentRequirementPair pairs[kMaxPairsPerTable];
    ComponentRequirementTable table;
};

template <size_t N>
ComponentRequirementTable Resolve(const RequirementByID (&declared)[N], ResolvedTable& resolved)
{
    static_assert(N <= kMaxPairsPerTable, "room for every pair");
    size_t count = 0;
    for (const RequirementByID& pair : declared)
    {
        const TypeRecord* component = GetEngineClassRecord(pair.componentClassID);
        const TypeRecord* required = GetEngineClassRecord(pair.requiredClassID);
        if (component != nullptr && required != nullptr)
            resolved.pairs[count++] = ComponentRequirementPair{component, required};
    }
    return ComponentRequirementTable{count != 0 ? resolved.pairs : nullptr, count};
}

const ComponentRequirementTable kEmptyTable = {nullptr, 0};

const ComponentRequirementTable* EmptyRequirements()
{
    return &kEmptyTable;
}

typedef const ComponentRequirementTable* (*RequirementGetter)();

struct ModuleDesc
{
    const char* name;
    RequirementGetter requirements;
};

const ModuleDesc kModules[kEngineModuleCount] = {
    {"Core", &GetCoreComponentRequirements},
    {"AI", &EmptyRequirements},
    {"Animation", &GetAnimationComponentRequirements},
    {"Audio", &GetAudioComponentRequirements},
    {"ParticleSystem", &GetParticleSystemComponentRequirements},
    {"Physics", &GetPhysicsComponentRequirements},
    {"TevraConnect", &EmptyRequirements},
    {"InputLegacy", &EmptyRequirements},
    {"TevraWebRequest", &EmptyRequirements},
    {"TevraAnalytics", &EmptyRequirements},
    {"GameCenter", &EmptyRequirements},
    {"TLS", &EmptyRequirements},
    {"JSONSerialize", &EmptyRequirements},
    {"ImageConversion", &EmptyRequirements},
};

ModuleRegistrationInfo s_Records[kEngineModuleCount];
bool s_Initialized[kEngineModuleCount];
bool s_Registered = false;

void ModuleSecondPhase() {}
} // namespace

const ComponentRequirementTable* GetCoreComponentRequirements()
{
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kCoreRequirements, s_Resolved);
    return &s_Table;
}

const ComponentRequirementTable* GetAnimationComponentRequirements()
{
    return &kEmptyTable;
}

const ComponentRequirementTable* GetAudioComponentRequirements()
{
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kAudioRequirements, s_Resolved);
    return &s_Table;
}

const ComponentRequirementTable* GetParticleSystemComponentRequirements()
{
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kParticleSystemRequirements, s_Resolved);
    return &s_Table;
}

const ComponentRequirementTable* GetPhysicsComponentRequirements()
{
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kPhysicsRequirements, s_Resolved);
    return &s_Table;
}

void RegisterEngineModuleRecords()
{
    FAIL_IF(!TypeManager::IsCreated(), "Engine modules registered before the type registry exists");
    ModuleRegistry& registry = GetModuleRegistry();
    for (int module = 0; module < kEngineModuleCount; ++module)
    {
        const ComponentRequirementTable* table = kModules[module].requirements();
        s_Records[module].table = table->pairs;
        s_Records[module].entryCount = static_cast<size_t>(table->count);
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

const char* GetEngineModuleName(const ModuleRegistrationInfo* info)
{
    return IsEngineModuleRegistration(info) ? kModules[info - &s_Records[0]].name : nullptr;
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
