/*
 * Keeps a component's place in its update manager in step with its enabled switch and its game
 * object's activity. Loading and SetEnabled both go through UpdateEnabledState, which compares the
 * wanted state with m_IsAdded and calls the subclass only on a change. Deactivate takes the
 * component out directly, without consulting the switch.
 */
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/BehaviourManager.h"

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_Enabled(1), m_IsAdded(false)
{
}

Behaviour::~Behaviour() = default;

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (m_IsAdded)
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled && !m_IsAdded)
    {
        // Set before the virtual call, so that a nested UpdateEnabledState made from inside
        // AddToManager finds the flag already set and does not add twice.
        m_IsAdded = true;
        AddToManager();
    }
    else if (m_IsAdded && (!active || !m_Enabled))
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::Update() {}

void Behaviour::FixedUpdate() {}

void Behaviour::LateUpdate() {}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaBoolean);
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Behaviour, kClassIDBehaviour, kTypeIsAbstract, &CreateBehaviourManagers, nullptr,
                                      &DestroyBehaviourManagers)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
