// The engine modules' records: each module's requirement table over the static class records.
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// One declared pair before it is resolved: a positive value is an engine class ID, a negative one
// the number of an unregistered class.
struct RequirementByID
{
    int32_t componentClassID;
    int32_t requiredClassID;
};

// A class that the modules declare requirements for but that the engine does not register: its
// record keeps the unassigned runtime type index, so the requirement rules skip its pairs. The
// same number within one table is the same class.
constexpr int32_t Unregistered(int32_t number)
{
    // Numbers start at 1, since the sign tells the two kinds apart: Unregistered(3) is -3, which
    // Resolve maps to unregistered[2].
    return -number;
}

// The declarations in table order, as class IDs or unregistered classes.
const RequirementByID kCoreRequirements[] = {
    {kClassIDCamera, kClassIDTransform},
    {Unregistered(1), kClassIDCamera},
    {Unregistered(2), kClassIDTransform},
    {kClassIDTrailRenderer, kClassIDTransform},
    {kClassIDLineRenderer, kClassIDTransform},
    {kClassIDRenderer, kClassIDTransform},
    {kClassIDLight, kClassIDTransform},
    {kClassIDLight, kClassIDTransform}, // Light, declared twice
    {kClassIDMeshFilter, kClassIDTransform},
    {Unregistered(3), kClassIDTransform},
    {Unregistered(4), kClassIDTransform},
    {kClassIDMeshRenderer, kClassIDTransform},
    {kClassIDGUIElement, kClassIDTransform},
    {Unregistered(5), kClassIDTransform},
    {kClassIDGUILayer, kClassIDCamera},
    {Unregistered(6), kClassIDTransform},
    {Unregistered(6), kClassIDTransform}, // declared twice
    {Unregistered(7), kClassIDTransform},
};
// The six audio behaviours' base class is not registered either.
const RequirementByID kAudioRequirements[] = {
    {kClassIDAudioListener, kClassIDTransform},
    {kClassIDAudioSource, kClassIDTransform},
    {Unregistered(1), kClassIDTransform},
    {Unregistered(2), Unregistered(3)},
    {Unregistered(4), Unregistered(3)},
    {Unregistered(5), Unregistered(3)},
    {Unregistered(6), Unregistered(3)},
    {Unregistered(7), Unregistered(3)},
    {Unregistered(8), Unregistered(3)},
};
const RequirementByID kParticleSystemRequirements[] = {
    {kClassIDParticleSystem, kClassIDTransform},
    {kClassIDParticleSystemRenderer, kClassIDTransform},
    {kClassIDParticleSystemRenderer, kClassIDTransform}, // declared twice
    {Unregistered(1), kClassIDTransform},
};
const RequirementByID kPhysicsRequirements[] = {
    {kClassIDRigidbody, kClassIDTransform},      {kClassIDCollider, kClassIDTransform},
    {Unregistered(1), kClassIDTransform},        {Unregistered(2), kClassIDTransform},
    {Unregistered(3), kClassIDTransform},        {kClassIDBoxCollider, kClassIDTransform},
    {kClassIDSphereCollider, kClassIDTransform}, {Unregistered(4), kClassIDRigidbody},
    {Unregistered(5), kClassIDRigidbody},        {Unregistered(6), kClassIDRigidbody},
    {Unregistered(7), kClassIDRigidbody},        {Unregistered(8), kClassIDRigidbody},
    {Unregistered(9), kClassIDRigidbody},        {Unregistered(10), kClassIDRigidbody},
};
// The animation module's six components, each requiring a transform.
const RequirementByID kAnimationRequirements[] = {
    {Unregistered(1), kClassIDTransform}, {Unregistered(2), kClassIDTransform}, {Unregistered(3), kClassIDTransform},
    {Unregistered(4), kClassIDTransform}, {Unregistered(5), kClassIDTransform}, {Unregistered(6), kClassIDTransform},
};

// The core table fills this exactly with its 18 pairs; a nineteenth fails the static_assert in
// Resolve until this is raised.
constexpr size_t kMaxPairsPerTable = 18;

// A table whose pairs are the class IDs' static records, filled once; the unregistered classes'
// records live beside the pairs (a class ID this build does not have gets one of them too).
struct ResolvedTable
{
    ComponentRequirementPair pairs[kMaxPairsPerTable];
    // Slots 0 to 17 belong to the numbered classes, number n at n - 1; slots from 18 on go to
    // class IDs without an engine record, one per lookup.
    TypeRecord unregistered[2 * kMaxPairsPerTable];
};

// Fills the pairs with pointers to static records and returns a table that points into the
// caller's ResolvedTable, which must therefore outlive the table; the getters keep both as
// function statics.
template <size_t N>
ComponentRequirementTable Resolve(const RequirementByID (&declared)[N], ResolvedTable& resolved)
{
    static_assert(N <= kMaxPairsPerTable, "room for every pair");
    // Each record is put in the unregistered state before a pair points to it, so the requirement
    // rules find no runtime type index there.
    for (TypeRecord& record : resolved.unregistered)
        record = TEVRA_UNREGISTERED_TYPE_RECORD;
    size_t absent = kMaxPairsPerTable;
    const auto recordOf = [&](int32_t classID) -> const TypeRecord*
    {
        if (classID < 0)
            return &resolved.unregistered[static_cast<size_t>(-classID) - 1];
        // The pair keeps the record's address and not its contents, so a class that registers
        // later becomes visible through the pair without resolving again.
        if (const TypeRecord* record = GetEngineClassRecord(classID))
            return record;
        return &resolved.unregistered[absent++];
    };
    size_t count = 0;
    for (const RequirementByID& pair : declared)
    {
        // Declaration order and repeated pairs are kept, so the count equals the declared one;
        // Light declared twice gives two equal pairs.
        const TypeRecord* component = recordOf(pair.componentClassID);
        const TypeRecord* required = recordOf(pair.requiredClassID);
        resolved.pairs[count++] = ComponentRequirementPair{component, required};
    }
    return ComponentRequirementTable{count != 0 ? resolved.pairs : nullptr, count};
}

const ComponentRequirementTable kEmptyTable = {nullptr, 0};

// Serves the modules without requirements, so that each row of kModules has a getter to call and
// yields a table that is not null.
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

// The row index is also the index into s_Records and s_Initialized, and row 0 must stay Core
// because GetCoreModuleRegistration returns record 0.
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

// The registry is handed the addresses of these records and flags, so both are static arrays that
// never move.
ModuleRegistrationInfo s_Records[kEngineModuleCount];
bool s_Initialized[kEngineModuleCount];
bool s_Registered = false;

void ModuleSecondPhase() {}
} // namespace

const ComponentRequirementTable* GetCoreComponentRequirements()
{
    // Function statics are built on the first call and kept, so repeated calls return the same
    // table. The four getters below work alike.
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kCoreRequirements, s_Resolved);
    return &s_Table;
}

const ComponentRequirementTable* GetAnimationComponentRequirements()
{
    static ResolvedTable s_Resolved;
    static const ComponentRequirementTable s_Table = Resolve(kAnimationRequirements, s_Resolved);
    return &s_Table;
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
        // Calling the getter resolves the module's table at the latest now; the record then shares
        // the table's pairs instead of copying them.
        const ComponentRequirementTable* table = kModules[module].requirements();
        s_Records[module].table = table->pairs;
        s_Records[module].entryCount = static_cast<size_t>(table->count);
        // On a repeated call the records are filled with the same values again, but the registry
        // does not get a second entry for them.
        if (!registry.ContainsModule(&s_Records[module]))
            registry.RegisterModule(&s_Records[module], &ModuleSecondPhase, &s_Initialized[module]);
    }
    // From here on GetEngineModuleRegistration hands out records; before that it returns null.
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
    // The pointer difference is the row: the record at s_Records[5] gives "Physics". It means
    // something only inside the array, hence the range test first.
    return IsEngineModuleRegistration(info) ? kModules[info - &s_Records[0]].name : nullptr;
}

bool IsEngineModuleRegistration(const ModuleRegistrationInfo* info)
{
    // Tests by address, not by content; the end is exclusive, so the address just past record 13
    // does not count.
    return info >= &s_Records[0] && info < &s_Records[kEngineModuleCount];
}

RequirementPairRange RequirementPairsOf(const ModuleRegistrationInfo& info)
{
    // The table pointer is untyped, and a record from elsewhere may hold another kind of table, so
    // the cast below is reached for the engine's own records alone. The empty range makes a
    // range-for run zero times.
    if (!IsEngineModuleRegistration(&info) || info.table == nullptr)
        return RequirementPairRange{nullptr, nullptr};
    const ComponentRequirementPair* first = static_cast<const ComponentRequirementPair*>(info.table);
    return RequirementPairRange{first, first + info.entryCount};
}
