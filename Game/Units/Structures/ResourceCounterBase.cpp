/*
 * Supplies the construction and the event call that concrete counters share, and registers the
 * class as abstract. No amount is stored here, so a subclass passes its new value to
 * RaiseValueChanged.
 */
#include "Game/Units/Structures/ResourceCounterBase.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ResourceCounterBase::Ctor()
{
    BehaviourBase::Ctor();
}

void ResourceCounterBase::RaiseValueChanged(int32_t value)
{
    ValueChanged.Raise(this, value);
}

OSK_DEFINE_CLASS(ResourceCounterBase, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(ValueChanged);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_ABSTRACT(GetValue);
    OSK_ABSTRACT(Add, "amount");
    OSK_ABSTRACT(TrySpend, "amount", "checkOnly");
    OSK_METHOD(RaiseValueChanged, "value");
}
} // namespace Game
