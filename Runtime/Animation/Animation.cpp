/*
 * Plays attached clips, by name or the default one, through a state object for each reference that
 * resolves to a clip. The states are built on first request and owned here; adding a clip deletes
 * them, and the next lookup or default play rebuilds them from the clip list. Both Play overloads
 * go through PlayState, which decides which other states stop.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Animations(kMemAnimation), m_AnimationStates(kMemAnimation)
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
    // Building is skipped while states exist, so they must go for the new clip to get one;
    // AnimationState pointers obtained earlier are invalid afterwards.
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
        // A reference that resolves to no clip gets no state: three references with one missing
        // give two states.
        if (AnimationClip* clip = reference)
            m_AnimationStates.push_back(TEVRA_NEW(AnimationState, kMemAnimation)(core::string(clip->GetName()), clip));
    }
}

AnimationState* Animation::GetState(const core::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        // When clips share a name, the one attached first wins.
        if (state->GetName() == name)
            return state;
    }
    return nullptr;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kQueue)
    {
        // Returns before the stop loop, so queuing stops no other state.
        state.Queue();
        return;
    }
    for (AnimationState* other : m_AnimationStates)
    {
        // Starting a state on layer 0 stops the others on layer 0 and leaves layer 1 running,
        // unless mode is kStopAll.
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
}

IMPLEMENT_OBJECT_CLASS(Animation, kClassIDAnimation, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Animation)
