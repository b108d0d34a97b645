#include "Game/Interface/Widgets/UiFillBar.h"
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiFillBar";

// The bar from its pivot at the middle of the left edge, width long.
void ShapeBar(te::Mesh* mesh, te::Rect rect, float width, float height)
{
    ApplyQuadUvs(mesh, rect);
    ApplyQuadCorners(mesh, 0.0f, -height * 0.5f, width, height * 0.5f);
}
} // namespace

void UiFillBar::Ctor()
{
    UiMeshElement::Ctor();
    uvRect = te::Rect{0.0f, 0.0f, 1.0f, 1.0f};
    size = te::Vector2{64.0f, 64.0f};
}

void UiFillBar::SetUvRect(te::Rect rect)
{
    if (!StoreUvRect(kKind, rect))
        return;
    if (te::Mesh* mesh = GetMesh())
        ApplyQuadUvs(mesh, rect);
}

void UiFillBar::SetSize(te::Vector2 value)
{
    if (!StoreSize(kKind, value))
        return;
    if (te::Mesh* mesh = GetMesh())
        ApplyQuadCorners(mesh, 0.0f, -value.y * 0.5f, value.x, value.y * 0.5f);
}

void UiFillBar::SetFill(float fraction)
{
    if (!AcceptFinite(kKind, "fill", {fraction}))
        return;
    const float f = te::Mathf::Clamp01(fraction);
    fill = f;
    te::Rect r = uvRect;
    if (fillMode == kFillFromRightOfTexture)
        r.x = r.x + r.width - r.width * f;
    r.width = r.width * f;
    if (te::Mesh* mesh = GetMesh())
        ShapeBar(mesh, r, size.x * f, size.y);
}

void UiFillBar::Build()
{
    te::MeshFilter* filter = FilterToBuild(kKind);
    if (filter == nullptr)
        return;
    te::MeshFilter::set_sharedMesh(filter, UiMeshFactory::CreateUnitQuad());
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(this), uvRect);
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(this), size);
    // An alpha set before the mesh existed is kept, as a quad keeps it: the bar would otherwise
    // show opaque while reporting the alpha it was given.
    osk::CallVirtual<&UiMeshElement::ApplyAlpha>(static_cast<UiMeshElement*>(this), alpha);
}

OSK_DEFINE_CLASS(UiFillBar, kGameImageName, kGameNamespace)
{
    OSK_FIELD(fill);
    OSK_FIELD(fillMode);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetUvRect, "rect", osk::kVirtual);
    OSK_METHOD(SetSize, "value", osk::kVirtual);
    OSK_METHOD(SetFill, "fraction");
    OSK_METHOD(Build, osk::kVirtual);
}
} // namespace Game
