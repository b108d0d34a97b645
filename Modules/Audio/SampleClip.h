#pragma once
// The base of audio clips: a named asset whose sound the sound manager opens from the clip's
// stored resource and shares with every clip that names the same data. Main thread only.
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Streaming/StreamedResource.h"

class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject)

    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;
    void CleanupBeforeDestroy() override;

    // kNone when audio is disabled or there is no sound, else the sound's load state.
    virtual SoundHandle::LoadState GetLoadState() const;
    virtual void OnBeforeDomainUnload() {}

    int GetClipID() const { return m_ClipID; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }

protected:
    SoundHandle m_Sound;
    StreamedResource m_Resource;
    int m_SubsoundIndex = 0;

private:
    int m_ClipID;
};
