/*
 * Lets animation curves read and write a rect transform's layout one float at a time. A table
 * pairs a property name with a getter and a setter for one axis. A write to a layout vector reads
 * the whole vector, replaces one component and passes the result to the rect transform's own
 * setter, so its comparison, update and messages still apply. One binding object, held in a
 * file-level pointer, is created and handed to the animation interface on registration and freed
 * on unregistration.
 */
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
// The cast is unchecked: the binding is registered for RectTransform, so a target must be one.
RectTransform& AsRectTransform(Object& target)
{
    return static_cast<RectTransform&>(target);
}

float GetLocalPositionZ(Object& target)
{
    return AsRectTransform(target).GetLocalPosition().z;
}
void SetLocalPositionZ(Object& target, float value)
{
    // z does not pass through SetAxis: this setter returns nothing and tells the script side about
    // a change itself.
    AsRectTransform(target).SetLocalPositionZ(value);
}

// One component of a layout vector. The anchored position is read after pending moves are
// folded in; the other values are read as stored.
typedef const Vector2f& (RectTransform::*StoredGetter)() const;
typedef bool (RectTransform::*LayoutSetter)(const Vector2f&);

template <int kAxis>
float GetAnchoredPositionAxis(Object& target)
{
    return AsRectTransform(target).GetAnchoredPosition()[kAxis];
}
template <StoredGetter kGetter, int kAxis>
float GetStoredAxis(Object& target)
{
    return (AsRectTransform(target).*kGetter)()[kAxis];
}

// One component replaced, the other kept; the script side hears about a change.
template <int kAxis>
void SetAxis(RectTransform& rectTransform, Vector2f value, float component, LayoutSetter setter)
{
    // The vector came in by value, so writing x = 11 into (5, 7) leaves the stored vector alone
    // and hands the setter (11, 7).
    value[kAxis] = component;
    if ((rectTransform.*setter)(value))
        rectTransform.SendReapplyDrivenProperties();
}
template <int kAxis>
void SetAnchoredPositionAxis(Object& target, float value)
{
    RectTransform& t = AsRectTransform(target);
    // Reading through GetAnchoredPosition folds pending moves in before the other axis is taken; a
    // stale y would otherwise be written back together with the new x.
    SetAxis<kAxis>(t, t.GetAnchoredPosition(), value, &RectTransform::SetAnchoredPosition);
}
template <StoredGetter kGetter, LayoutSetter kSetter, int kAxis>
void SetStoredAxis(Object& target, float value)
{
    RectTransform& t = AsRectTransform(target);
    SetAxis<kAxis>(t, (t.*kGetter)(), value, kSetter);
}

// The accessors of one stored layout vector's x and y.
template <StoredGetter kGetter, LayoutSetter kSetter>
void RegisterStoredVector(GenericPropertyBindingT<16ul>& table, const char* nameX, const char* nameY)
{
    table.Register(nameX, kGenericPropertyFloat, &GetStoredAxis<kGetter, 0>, &SetStoredAxis<kGetter, kSetter, 0>);
    table.Register(nameY, kGenericPropertyFloat, &GetStoredAxis<kGetter, 1>, &SetStoredAxis<kGetter, kSetter, 1>);
}

// Layout values are floats of rect transforms: object-reference curves never bind here.
class RectTransformPropertyBinding : public PropertyTableBinding<RectTransform>
{
public:
    RectTransformPropertyBinding()
    {
        // The order of registration gives the property index, starting with 0 for z, and the tests
        // count on it. Eleven of the table's sixteen places are used.
        m_Table.Register("m_LocalPosition.z", kGenericPropertyFloat, &GetLocalPositionZ, &SetLocalPositionZ);
        m_Table.Register("m_AnchoredPosition.x", kGenericPropertyFloat, &GetAnchoredPositionAxis<0>,
                         &SetAnchoredPositionAxis<0>);
        m_Table.Register("m_AnchoredPosition.y", kGenericPropertyFloat, &GetAnchoredPositionAxis<1>,
                         &SetAnchoredPositionAxis<1>);
        RegisterStoredVector<&RectTransform::GetAnchorMin, &RectTransform::SetAnchorMin>(m_Table, "m_AnchorMin.x",
                                                                                         "m_AnchorMin.y");
        RegisterStoredVector<&RectTransform::GetAnchorMax, &RectTransform::SetAnchorMax>(m_Table, "m_AnchorMax.x",
                                                                                         "m_AnchorMax.y");
        RegisterStoredVector<&RectTransform::GetSizeDelta, &RectTransform::SetSizeDelta>(m_Table, "m_SizeDelta.x",
                                                                                         "m_SizeDelta.y");
        RegisterStoredVector<&RectTransform::GetPivot, &RectTransform::SetPivot>(m_Table, "m_Pivot.x", "m_Pivot.y");
    }
};

RectTransformPropertyBinding* s_Binding = nullptr;
} // namespace

void RegisterRectTransformAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    // A second call keeps the existing object; without an animation interface the pointer stays
    // null.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TEVRA_NEW(RectTransformPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<RectTransform>(), kRectTransformBindingKind, s_Binding);
}

void UnregisterRectTransformAnimationBinding()
{
    TEVRA_DELETE(s_Binding, kMemAnimation);
    // Back to null, so that a later registration does not return early and the getter does not
    // hand out a freed object.
    s_Binding = nullptr;
}

IAnimationBinding* GetRectTransformAnimationBinding()
{
    return s_Binding;
}
