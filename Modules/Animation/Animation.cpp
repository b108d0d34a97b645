#include "Modules/Animation/Animation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Animations(kMemAnimation), m_WrapMode(0), m_PlayAutomatically(true),
      m_AnimatePhysics(false), m_CullingType(kCullNever), m_AnimationStates(kMemAnimation)
{
}

Animation::~Animation()
{
    ClearStates();
}

void Animation::ClearStates()
{
    for (AnimationState* state : m_AnimationStates)
        TEVRA_DELETE(state, kMemAnimation);
    m_AnimationStates.clear();
}

void Animation::AddClip(AnimationClip* clip)
{
    ClearStates();
    m_Animations.push_back(PPtr<AnimationClip>(clip));
}

void Animation::SetDefaultClip(AnimationClip* clip)
{
    m_Animation = PPtr<AnimationClip>(clip);
}

void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        if (AnimationClip* clip = reference)
            m_AnimationStates.push_back(TEVRA_NEW(AnimationState, kMemAnimation)(core::string(clip->GetName()), clip));
    }
}

AnimationState* Animation::GetState(const core::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetName() == name)
            return state;
    }
    return nullptr;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kQueue)
    {
        state.Queue();
        return;
    }
    for (AnimationState* other : m_AnimationStates)
    {
        if (other != &state && (mode == kStopAll || other->GetLayer() == state.GetLayer()))
            other->Stop();
    }
    state.Play();
}

bool Animation::Play(const core::string& name, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        TEVRA_LOG_ERROR("The animation state %s could not be played because it couldn't be found!\nPlease attach an "
                        "animation clip with the name '%s' or call this function only for existing animations.",
                        name.c_str(), name.c_str());
        return true;
    }
    PlayState(*state, mode);
    return true;
}

bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetClip() == PPtr<AnimationClip>(clip))
        {
            PlayState(*state, mode);
            return true;
        }
    }
    TEVRA_LOG_ERROR("Default clip could not be found in attached animations list.");
    return false;
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 3);
    transfer.Transfer(m_Animation, "m_Animation");
    if constexpr (TransferFunction::IsReading())
        ClearStates();
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        // Older culling by bounds reads as culling by renderers.
        if constexpr (TransferFunction::IsReading())
        {
            if (m_CullingType == 2 || m_CullingType == 3)
                m_CullingType = kCullByRenderers;
        }
    }
}

namespace
{
void InitializeAnimationClass()
{
    RegisterRenamedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Animation, kClassIDAnimation, kTypeNoFlags, &InitializeAnimationClass, nullptr,
                                      nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Animation)
