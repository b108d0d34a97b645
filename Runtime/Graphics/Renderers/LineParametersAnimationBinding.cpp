/*
 * Lets animation read and write a line's width multiplier by handing a property table with one
 * float entry to the animation interface. The table's getter and setter forward to the
 * LineRenderer width functions, and one static pointer owns the binding between registration and
 * unregistration.
 */
#include "Runtime/Graphics/Renderers/LineParametersAnimationBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"

namespace
{
float GetLineWidth(Object& target)
{
    return GetLineWidthMultiplier(static_cast<LineRenderer&>(target));
}

void SetLineWidth(Object& target, float value)
{
    SetLineWidthMultiplier(static_cast<LineRenderer&>(target), value);
}

class LineParametersBinding : public PropertyTableBinding<LineRenderer>
{
public:
    LineParametersBinding()
    {
        m_Table.Register("m_Parameters.widthMultiplier", kGenericPropertyFloat, &GetLineWidth, &SetLineWidth);
    }
};

LineParametersBinding* s_LineBinding = nullptr;
} // namespace

void RegisterLineRendererAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    // Without an animation interface nothing is created; a repeated call keeps the first binding
    // instead of leaking it.
    if (animation == nullptr || s_LineBinding != nullptr)
        return;
    s_LineBinding = TEVRA_NEW(LineParametersBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<LineRenderer>(), kLineParametersBinding, s_LineBinding);
}

void UnregisterLineRendererAnimationBinding()
{
    TEVRA_DELETE(s_LineBinding, kMemAnimation);
    // Cleared so the getter returns null and a later registration can create a binding again.
    s_LineBinding = nullptr;
}

IAnimationBinding* GetLineRendererAnimationBinding()
{
    return s_LineBinding;
}
