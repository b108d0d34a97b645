#include "Game/Interface/Widgets/SegmentedBar.h"
#include "Game/Interface/Widgets/BarSegment.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* SegmentArrayClass()
{
    return osk::GetArrayClass(BarSegment::GetClass(), 1);
}
} // namespace

void SegmentedBar::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    segments = osk::NewArray(BarSegment::GetClass(), 0);
}

void SegmentedBar::SetValue(float value)
{
    if (segments == nullptr || segments->length == 0)
        return;
    // value * n - i rather than (value - i / n) / (1 / n): the same share, without the rounding
    // that leaves a full bar's last segment, or a half-full middle one, a step short.
    const float count = static_cast<float>(segments->length);
    for (uintptr_t i = 0; i < segments->length; ++i)
    {
        BarSegment* segment = osk::ArrayElements<BarSegment*>(segments)[i];
        if (te::Object::op_Inequality(segment, nullptr))
            segment->SetLevel(te::Mathf::Clamp01(value * count - static_cast<float>(i)));
    }
}

OSK_DEFINE_CLASS(SegmentedBar, kGameImageName, kGameNamespace)
{
    OSK_FIELD(segments, osk::TypeIs(&SegmentArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetValue, "value");
}
} // namespace Game
