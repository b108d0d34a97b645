/*
 * Keeps a list of caller-owned global wind states and a list of pool-allocated local winds, and
 * steps the marked ones in Update. Start-up makes the single manager and installs a hook that
 * passes it the current time; shutdown removes both. MarkForUpdate sets a flag that the next
 * Update consumes: a flagged state is given a direction and strength and advanced, an unflagged
 * one only has its last time moved on. Local winds add the vector for their own box to the shared
 * global one, so the global vector is settled before either list is walked.
 */
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/IWind.h"
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// CreateLocalWind constructs the object in place inside a pool block, so a larger LocalWind would
// write past its block. Growing TreeWindState can therefore require a larger kLocalWindBlockSize.
static_assert(sizeof(LocalWind) <= SpeedTreeWindManager::kLocalWindBlockSize, "a local wind fits its pool block");

namespace
{
SpeedTreeWindManager* s_SpeedTreeWindManager = nullptr;

FastPropertyName s_WindEnabled;
FastPropertyName s_WindAnimation;
FastPropertyName s_WindOutputs[kTreeWindOutputCount];

void UpdateTreeWindHook()
{
    if (s_SpeedTreeWindManager == nullptr)
        return;
    // Without a time manager the update still runs, at time 0.
    const TimeManager* time = GetTimeManagerPtr();
    s_SpeedTreeWindManager->Update(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}

void StartSpeedTreeWind(void*)
{
    s_WindEnabled.Init("_WindEnabled");
    s_WindAnimation.Init("_ST_WindAnimation");
    for (int i = 0; i < kTreeWindOutputCount; ++i)
        s_WindOutputs[i].Init(kTreeWindOutputNames[i]);
    GetSpeedTreeWindManager();
    SetOptionalModuleHook(kHookUpdateTreeWind, &UpdateTreeWindHook);
}

void StopSpeedTreeWind(void*)
{
    // The hook goes first, so that no frame update can start on a manager that is being deleted.
    SetOptionalModuleHook(kHookUpdateTreeWind, nullptr);
    if (s_SpeedTreeWindManager != nullptr)
        TEVRA_DELETE(s_SpeedTreeWindManager, kMemTerrain);
    s_SpeedTreeWindManager = nullptr;
}

// After the shader property names exist (default order).
StaticCallbackNode s_SpeedTreeWindNode(&StartSpeedTreeWind, &StopSpeedTreeWind, kStaticCallbackOrderAfterDefaults);

// Direction and strength from a wind vector; a vector too short to have a direction keeps the
// target direction and blows with strength 0.
void SetFromWindVector(TreeWindState& state, const Vector3f& wind)
{
    // A wind of (3, 0, 4) has length 5, giving direction (0.6, 0, 0.8) and strength 5. The cutoff
    // below also keeps a zero vector from being divided by its own length.
    const float length = Magnitude(wind);
    if (length <= 0.000001f)
        SetDirectionAndStrength(state, state.directionTarget, 0.0f);
    else
        SetDirectionAndStrength(state, wind / length, length);
}
} // namespace

SpeedTreeWindManager* GetSpeedTreeWindManagerPtr()
{
    return s_SpeedTreeWindManager;
}

SpeedTreeWindManager& GetSpeedTreeWindManager()
{
    // The first caller makes the manager, while GetSpeedTreeWindManagerPtr only looks.
    // StopSpeedTreeWind deletes it, so the reference must not be kept past shutdown.
    if (s_SpeedTreeWindManager == nullptr)
        s_SpeedTreeWindManager = TEVRA_NEW(SpeedTreeWindManager, kMemTerrain)();
    return *s_SpeedTreeWindManager;
}

SpeedTreeWindManager::SpeedTreeWindManager() : m_GlobalWinds(kMemTerrain), m_LocalWinds(kMemTerrain)
{
    m_LocalWindPool =
        TEVRA_NEW(MemoryPool, kMemTerrain)(kMemTerrain, true, "SpeedTreeLocalWind", kLocalWindBlockSize, 0x8000);
    ComputeSheetHashes();
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // The winds live in pool blocks, so their destructors are called by hand, and before the pool
    // is deleted. Global states are left alone because their owners destroy them.
    for (LocalWind* wind : m_LocalWinds)
        wind->~LocalWind();
    m_LocalWinds.clear();
    TEVRA_DELETE(m_LocalWindPool, kMemTerrain);
}

void SpeedTreeWindManager::ComputeSheetHashes()
{
    // Only the constructor calls this, so a manager built before the property names exist keeps
    // both hashes at 0.
    if (!AreFastPropertyNamesInitialized())
        return;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    {
        ShaderPropertySheet full(kMemTempAlloc);
        full.ReserveProperties(16);
        full.SetFloat(FastPropertyName::FromName("_WindEnabled").index, 0, 0.0f);
        for (int i = 0; i < kTreeWindOutputCount; ++i)
            full.SetVector(FastPropertyName::FromName(kTreeWindOutputNames[i]).index, zero, 0);
        m_FullSheetHash = full.ComputeHash();
    }
    {
        ShaderPropertySheet minimal(kMemTempAlloc);
        // One float and three vectors make the four properties.
        minimal.ReserveProperties(4);
        minimal.SetFloat(FastPropertyName::FromName("_WindEnabled").index, 0, 0.0f);
        for (TreeWindOutput output : {kTreeWindVector, kTreeWindGlobal, kTreeWindBranchAdherences})
            minimal.SetVector(FastPropertyName::FromName(kTreeWindOutputNames[output]).index, zero, 0);
        m_MinimalSheetHash = minimal.ComputeHash();
    }
}

void SpeedTreeWindManager::Update(float time)
{
    IWind* wind = GetIWind();
    // The fields start at -1 and 0, so the first update differs here and reads the wind.
    if (m_GlobalWindTime != m_LastUpdateTime)
    {
        // The box has no size and sits at the origin: one vector serves all trees, wherever they
        // stand. Without a wind manager it is zero, and marked winds blow with strength 0.
        m_GlobalWind = wind != nullptr ? wind->ComputeWindVector(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), 0)
                                       : Vector3f(0.0f, 0.0f, 0.0f);
        m_GlobalWindTime = m_LastUpdateTime;
    }
    for (GlobalWindEntry& entry : m_GlobalWinds)
    {
        if (!entry.needsUpdate)
        {
            SetLastTime(*entry.state, time);
            continue;
        }
        SetFromWindVector(*entry.state, m_GlobalWind);
        Advance(*entry.state, true, time);
        // A mark lasts for one update; a wind that should keep moving has to be marked again
        // before the next.
        entry.needsUpdate = false;
    }
    for (LocalWind* local : m_LocalWinds)
    {
        if (!local->needsUpdate)
        {
            SetLastTime(local->state, time);
            continue;
        }
        const Vector3f own = wind != nullptr ? wind->ComputeWindVector(local->bounds, 1) : Vector3f(0.0f, 0.0f, 0.0f);
        // With a global wind of (2, 0, 0) and an own wind of (1, 0, 0) the strength is 3. Opposite
        // vectors of equal length cancel, which leaves strength 0 and the old target direction.
        SetFromWindVector(local->state, m_GlobalWind + own);
        Advance(local->state, true, time);
        local->needsUpdate = false;
    }
    m_LastUpdateTime = time;
}

void SpeedTreeWindManager::AddGlobalWind(TreeWindState* state)
{
    FAIL_IF(state == nullptr, "A global tree wind needs a state");
    // Adding a state twice keeps a single entry, so it is advanced once per update and one removal
    // is enough. Update dereferences the pointer, so the owner must remove the state before
    // destroying it.
    for (const GlobalWindEntry& entry : m_GlobalWinds)
        if (entry.state == state)
            return;
    m_GlobalWinds.push_back({state, false});
}

void SpeedTreeWindManager::RemoveGlobalWind(TreeWindState* state)
{
    for (size_t i = 0; i < m_GlobalWinds.size(); ++i)
    {
        if (m_GlobalWinds[i].state == state)
        {
            m_GlobalWinds.erase(m_GlobalWinds.begin() + i);
            return;
        }
    }
}

void SpeedTreeWindManager::MarkForUpdate(TreeWindState* state)
{
    // A state is recognised by its address, either as a listed global state or as the one embedded
    // in a local wind. An address found in neither list changes nothing.
    for (GlobalWindEntry& entry : m_GlobalWinds)
        if (entry.state == state)
            entry.needsUpdate = true;
    for (LocalWind* local : m_LocalWinds)
        if (&local->state == state)
            local->needsUpdate = true;
}

LocalWind* SpeedTreeWindManager::CreateLocalWind(const AABB& bounds)
{
    void* block = m_LocalWindPool->Allocate();
    if (block == nullptr)
        return nullptr;
    // The new wind starts unmarked, so it is not advanced until MarkForUpdate is called with its
    // state.
    LocalWind* wind = new (block) LocalWind{bounds, TreeWindState(), false};
    m_LocalWinds.push_back(wind);
    return wind;
}

void SpeedTreeWindManager::DestroyLocalWind(LocalWind* wind)
{
    for (size_t i = 0; i < m_LocalWinds.size(); ++i)
    {
        if (m_LocalWinds[i] == wind)
        {
            // The entry leaves the list before the object is destroyed, so the list never holds a
            // dead wind. The block came from the pool, hence the explicit destructor and
            // Deallocate instead of a delete.
            m_LocalWinds.erase(m_LocalWinds.begin() + i);
            wind->~LocalWind();
            m_LocalWindPool->Deallocate(wind);
            return;
        }
    }
    // Null is never listed, so it falls through the loop and passes this check quietly.
    FAIL_IF(wind != nullptr, "The local tree wind is not one of this manager's");
}
