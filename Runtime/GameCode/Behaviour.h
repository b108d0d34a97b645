#pragma once
// Behaviour: the component that can be enabled and disabled and that is driven each frame
// through an update manager. It sits in its manager exactly while it is enabled and its game
// object is active in the hierarchy; subclasses decide which managers they join in
// AddToManager and RemoveFromManager.
//
//   class Spinner : public Behaviour
//   {
//       void Update() override { ... }
//       void AddToManager() override { GetBehaviourManager().AddBehaviour(m_UpdateNode, 0); }
//       void RemoveFromManager() override { m_UpdateNode.RemoveFromList(); }
//       BehaviourListNode m_UpdateNode{this};
//   };
//
// Main thread only.
#include <cstdint>
#include "Runtime/GameCode/Component.h"

class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component)

    Behaviour(MemLabelId label, ObjectCreationMode mode);
    ~Behaviour() override;

    // Enters the manager when enabled on an active game object (after loading, after being
    // added, after the game object's activation).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the manager; the enabled switch is kept, so the behaviour returns on activation.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Reconciles the manager membership with the enabled switch and the given activity. The
    // added flag always changes before the manager call.
    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_IsAdded; }

protected:
    uint8_t m_Enabled;
    bool m_IsAdded;
};
