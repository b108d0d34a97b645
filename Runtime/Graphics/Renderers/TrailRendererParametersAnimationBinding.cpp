/*
 * Makes the trail width multiplier animatable through a property table whose single entry pairs a
 * getter with a setter. Registration creates one binding, hands it to the animation interface
 * under the TrailRenderer type and keeps it in a file-level pointer. Unregistration frees it and
 * nulls the pointer, so a later registration can build a new one.
 */
#include "Runtime/Graphics/Renderers/TrailRendererParametersAnimationBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"

namespace
{
float GetTrailWidth(Object& target)
{
    // The static_cast checks nothing, so target must already be a TrailRenderer.
    return GetTrailWidthMultiplier(static_cast<TrailRenderer&>(target));
}

void SetTrailWidth(Object& target, float value)
{
    SetTrailWidthMultiplier(static_cast<TrailRenderer&>(target), value);
}

class TrailParametersBinding : public PropertyTableBinding<TrailRenderer>
{
public:
    TrailParametersBinding()
    {
        m_Table.Register("m_Parameters.widthMultiplier", kGenericPropertyFloat, &GetTrailWidth, &SetTrailWidth);
    }
};

TrailParametersBinding* s_TrailBinding = nullptr;
} // namespace

void RegisterTrailRendererAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    // A repeated call keeps the first binding.
    if (animation == nullptr || s_TrailBinding != nullptr)
        return;
    s_TrailBinding = TEVRA_NEW(TrailParametersBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<TrailRenderer>(), kTrailParametersBinding, s_TrailBinding);
}

void UnregisterTrailRendererAnimationBinding()
{
    TEVRA_DELETE(s_TrailBinding, kMemAnimation);
    s_TrailBinding = nullptr;
}

IAnimationBinding* GetTrailRendererAnimationBinding()
{
    return s_TrailBinding;
}
