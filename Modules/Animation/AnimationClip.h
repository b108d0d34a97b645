#pragma once
// A clip of the legacy animation component: a named asset with a length. Stands in for the
// animation subsystem's clip until it is built: only what the animation component and its
// script calls use.
#include "Modules/Animation/Motion.h"

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }

private:
    float m_Length = 0.0f;
};
