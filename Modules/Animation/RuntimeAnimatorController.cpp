#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ControllerUsers(this, kMemDynamicArray), m_ClipDependencies(this, kMemDynamicArray)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    m_ControllerUsers.NotifyUsers(kOnDidModifyAnimatorController);
    m_ClipDependencies.Clear();
    m_ControllerUsers.Clear();
    m_ChangeCallbacks.NotifyAndDetach();
    Super::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::RebuildClipDependencies()
{
    const dynamic_array<int32_t> clips = GetDependencyClips();
    m_ClipDependencies.Clear();
    m_ClipDependencies.Reserve(clips.size());
    for (int32_t id : clips)
    {
        AnimationClip* clip = PPtr<AnimationClip>::FromInstanceID(id);
        if (clip != nullptr)
            clip->AddUser(m_ClipDependencies);
    }
}

template <class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, kClassIDRuntimeAnimatorController, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
