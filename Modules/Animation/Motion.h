#pragma once
// The abstract base of animation clips: what an animator state plays. Stands in for the
// animation subsystem's class until it is built, so that clips register under their base.
#include "Runtime/BaseClasses/NamedObject.h"

class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)

    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;
};
