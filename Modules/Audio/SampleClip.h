#pragma once
// The base of audio clips: a named asset holding sound samples. It adds nothing yet; the sound
// system gives it its sample data.
#include "Runtime/BaseClasses/NamedObject.h"

class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject)

    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;
};
