/*
 * Keeps the enabled lights in a doubly linked list threaded through the lights themselves, so
 * linking and unlinking allocate nothing. List changes are passed on to the listeners and also
 * switch the transform system's interest in the light on or off. Moved lights are refreshed in one
 * batch: the first reader that finds its light out of date calls HandleTransformChanges, which
 * handles every changed light. The manager and the transform system are created and torn down
 * together by the static callback node.
 */
#include "Runtime/Camera/Lights/LightManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
LightManager* s_LightManager = nullptr;
int32_t s_LightTransformSystem = -1;

// Does nothing while the system is unregistered, so lights can be added and removed without a
// transform dispatch.
void SetTransformInterest(const Light& light, bool interested)
{
    Transform* transform = light.QueryTransform();
    if (transform == nullptr || s_LightTransformSystem < 0 || !HasTransformChangeDispatch())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_LightTransformSystem,
                                                     interested);
}

void CreateLightManager(void*)
{
    s_LightManager = TEVRA_NEW(LightManager, kMemDefault)();
    // Without a dispatch the system stays at -1. Listed lights then count as up to date and
    // HandleTransformChanges returns at once.
    if (HasTransformChangeDispatch())
        s_LightTransformSystem = GetTransformChangeDispatch().RegisterSystem(
            "LightManager::kSystemTRS", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
}

void DestroyLightManager(void*)
{
    TEVRA_DELETE(s_LightManager, kMemDefault);
    s_LightManager = nullptr;
    if (s_LightTransformSystem >= 0 && HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(s_LightTransformSystem);
    // Back to -1, so that no later call builds a mask or registers interest with a system that is
    // gone.
    s_LightTransformSystem = -1;
}

StaticCallbackNode s_LightManagerNode(&CreateLightManager, &DestroyLightManager, kStaticCallbackOrderEarly);
} // namespace

LightManager* GetLightManager()
{
    return s_LightManager;
}

int32_t LightManager::GetTransformSystem()
{
    return s_LightTransformSystem;
}

LightManager::LightManager() : m_Listeners(kMemDynamicArray) {}

LightManager::~LightManager()
{
    // Lights outliving the manager must not point into a freed list.
    while (m_First != nullptr)
    {
        Light* light = m_First;
        m_First = light->m_ListNext;
        light->m_ListPrev = light->m_ListNext = nullptr;
        light->m_InList = false;
    }
    m_Last = nullptr;
}

// A listed light is unlinked first, as linking it twice would corrupt the list. The light is
// already in the list when the listeners hear of it.
void LightManager::AddLight(Light& light)
{
    if (light.m_InList)
    {
        (light.m_ListPrev != nullptr ? light.m_ListPrev->m_ListNext : m_First) = light.m_ListNext;
        (light.m_ListNext != nullptr ? light.m_ListNext->m_ListPrev : m_Last) = light.m_ListPrev;
    }
    light.m_ListPrev = m_Last;
    light.m_ListNext = nullptr;
    (m_Last != nullptr ? m_Last->m_ListNext : m_First) = &light;
    m_Last = &light;
    light.m_InList = true;
    SetTransformInterest(light, true);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnLightAdded(light);
}

// The light is unlinked before the listeners are called, so one that walks the list no longer
// meets it. For an unlisted light only the list step is skipped; interest is still cleared and the
// listeners are still told.
void LightManager::RemoveLight(Light& light)
{
    if (light.m_InList)
    {
        (light.m_ListPrev != nullptr ? light.m_ListPrev->m_ListNext : m_First) = light.m_ListNext;
        (light.m_ListNext != nullptr ? light.m_ListNext->m_ListPrev : m_Last) = light.m_ListPrev;
        light.m_ListPrev = light.m_ListNext = nullptr;
        light.m_InList = false;
    }
    SetTransformInterest(light, false);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnLightRemoved(light);
}

void LightManager::AddListener(LightListener& listener)
{
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) != m_Listeners.end())
        return;
    m_Listeners.push_back(&listener);
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext)
        listener.OnLightAdded(*light);
}

void LightManager::RemoveListener(LightListener& listener)
{
    // found points into the array until the erase below, so OnLightRemoved must not add or remove
    // listeners here. Nor may it unlink the light it is given, because the loop reads that light's
    // next pointer afterwards.
    LightListener** found = std::find(m_Listeners.begin(), m_Listeners.end(), &listener);
    if (found == m_Listeners.end())
        return;
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext)
        listener.OnLightRemoved(*light);
    m_Listeners.erase(found);
}

void LightManager::NotifyLightChanged(Light& light)
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnLightChanged(light);
}

// Walks the whole list, so the cost grows with the number of lights.
size_t LightManager::GetLightCount() const
{
    size_t count = 0;
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext)
        ++count;
    return count;
}

bool LightManager::IsTransformUpToDate(const Light& light) const
{
    if (!light.m_InList)
        return false;
    Transform* transform = light.QueryTransform();
    if (transform == nullptr || s_LightTransformSystem < 0)
        return true;
    const TransformAccess access = transform->GetTransformAccess();
    // Each system owns one bit of the transform's change mask: system 3 tests 1 << 3, which is 8.
    // A set bit means a change this system has not handled yet.
    return (access.hierarchy->changed[access.index] & (uint64_t(1) << s_LightTransformSystem)) == 0;
}

void LightManager::FlushTransformChanges(const Light& light)
{
    if (!IsTransformUpToDate(light))
        HandleTransformChanges();
}

void LightManager::HandleTransformChanges()
{
    if (s_LightTransformSystem < 0 || !HasTransformChangeDispatch())
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    GetTransformChangeDispatch().GetChangedTransforms(s_LightTransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        // A changed transform may have no game object or no light by now, so each step is checked
        // and such entries are skipped.
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (Light* light = gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr)
            light->OnTransformChanged();
    }
}
