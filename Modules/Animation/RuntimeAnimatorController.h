#pragma once
// The abstract base of animation controllers: who uses the controller (an override controller on
// top of it is linked there), which clips it depends on (linked with each clip's users, so that
// their changes reach it), and change callbacks for parties outside the object model.
#include <string>
#include "Modules/Animation/ChangeCallbackList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/ObjectUserList.h"

struct AnimationSetBinding;
struct AnimationClipOverride;

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    // Tells the users, then unlinks both user lists and detaches the change callbacks.
    void CleanupBeforeDestroy() override;

    // The controller data a playable needs; null when none can be had.
    virtual const void* GetControllerData(bool build) = 0;
    virtual AnimationSetBinding* GetAnimationSetBinding() = 0;
    // Clip instance IDs in the controller's own order (repeats kept).
    virtual const dynamic_array<int32_t>& GetEffectiveClips() = 0;
    virtual std::string LookupName(uint32_t id) = 0;
    virtual const void* QueryA() = 0;
    virtual const void* QueryB() = 0;
    virtual const void* QueryC() = 0;
    virtual const dynamic_array<AnimationClipOverride>* GetOverrideClips() const { return nullptr; }
    // Links the clips of GetDependencyClips that are alive, in order.
    virtual void RebuildClipDependencies();
    virtual dynamic_array<int32_t> GetDependencyClips() = 0;

    ObjectUserList& GetControllerUsers() { return m_ControllerUsers; }
    ObjectUserList& GetClipDependencies() { return m_ClipDependencies; }
    ChangeCallbackList& GetChangeCallbacks() { return m_ChangeCallbacks; }

protected:
    ObjectUserList m_ControllerUsers;
    ObjectUserList m_ClipDependencies;
    ChangeCallbackList m_ChangeCallbacks;
};
