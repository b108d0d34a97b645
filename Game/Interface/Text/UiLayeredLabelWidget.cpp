/*
 * Shows or hides a label by moving its object between layers, and passes text on to it. A missing
 * label is reported and skipped in both calls.
 */
#include "Game/Interface/Text/UiLayeredLabelWidget.h"
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiLayeredLabelWidget";
} // namespace

void UiLayeredLabelWidget::SetVisible(bool visible)
{
    // The base call comes before the label test, so the widget's own elements follow the change
    // even when the label is missing.
    UiWidget::SetVisible(visible);
    if (!te::Object::op_Implicit(label))
    {
        ReportMissingPart(this, kKind, std::string("label to ") + (visible ? "show" : "hide") + "; it is skipped");
        return;
    }
    // The label keeps its text and mesh, so text written while it is hidden is there when it is
    // shown again.
    te::GameObject::set_layer(te::Component::get_gameObject(label),
                              visible ? kLayeredLabelLayer : kHiddenInterfaceLayer);
}

void UiLayeredLabelWidget::SetText(osk::String* text)
{
    if (te::Object::op_Implicit(label))
        label->SetText(text);
    else
        ReportMissingPart(this, kKind, "label to write on; it is skipped");
}

OSK_DEFINE_CLASS(UiLayeredLabelWidget, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetText, "text");
}
} // namespace Game
