/*
 * Numbers each clip as it is built, lets go of its sound before the object is destroyed, and
 * reports the sound's load state only while audio is running. Serialization passes straight to the
 * base class.
 */
#include "Modules/Audio/SampleClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
int s_SampleClipNextID = 1;
} // namespace

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_ClipID(s_SampleClipNextID++)
{
    // The counter is moved off 0, so no clip is given 0 as its id.
    if (s_SampleClipNextID == 0)
        s_SampleClipNextID = 1;
}

SampleClip::~SampleClip() = default;

void SampleClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    Super::CleanupBeforeDestroy();
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    const AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->IsAudioDisabled() || !m_Sound.IsValid())
        return SoundHandleInstance::kNone;
    return m_Sound.GetLoadState();
}

template <class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(SampleClip, 271, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SampleClip)
