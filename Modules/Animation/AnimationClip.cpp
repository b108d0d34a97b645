#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode) : Motion(label, mode) {}
AnimationClip::~AnimationClip() = default;

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(AnimationClip, kClassIDAnimationClip, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
