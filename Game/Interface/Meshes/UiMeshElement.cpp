/*
 * Keeps the size, texture rectangle and alpha of a mesh-drawn element and manages the mesh in its
 * filter. Build is the hook a subclass overrides to make its shape; Start, Rebuild and GetMesh
 * call it virtually, the last when the filter is empty. The base setters store without checks. An
 * override that must refuse bad input uses StoreSize, StoreUvRect and the Accept methods, which
 * log the refusal and leave the old value.
 */
#include "Game/Interface/Meshes/UiMeshElement.h"
#include <cmath>
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UiMeshElement::Ctor()
{
    BehaviourBase::Ctor();
    alpha = 1.0f;
}

te::Rect UiMeshElement::GetUvRect()
{
    return uvRect;
}

void UiMeshElement::SetUvRect(te::Rect rect)
{
    uvRect = rect;
}

te::Vector2 UiMeshElement::GetSize()
{
    return size;
}

void UiMeshElement::SetSize(te::Vector2 value)
{
    size = value;
}

float UiMeshElement::GetAlpha()
{
    return alpha;
}

void UiMeshElement::SetAlpha(float value)
{
    // An unchanged value skips the pass over the mesh colours. Alpha starts at 1, so setting 1 on
    // a new element does nothing.
    if (value == alpha)
        return;
    osk::CallVirtual<&UiMeshElement::ApplyAlpha>(this, value);
}

void UiMeshElement::ApplyAlpha(float value)
{
    // The value is stored before the mesh is looked for, so GetAlpha reports it even when there is
    // nothing to fade.
    alpha = value;
    te::MeshFilter* filter = GetMeshFilter();
    if (!te::Object::op_Implicit(filter))
        return;
    // The filter is read directly, not through GetMesh, so fading does not cause a build.
    te::Mesh* mesh = te::MeshFilter::get_sharedMesh(filter);
    if (!te::Object::op_Implicit(mesh))
        return;
    osk::Array* colours = te::Mesh::get_colors(mesh);
    // A mesh without colours (the panel grid) has nothing to fade.
    if (colours == nullptr || colours->length == 0)
        return;
    te::Color* colour = osk::ArrayElements<te::Color>(colours);
    // Just the alpha channel is overwritten; the vertices keep their red, green and blue.
    for (uintptr_t i = 0; i < colours->length; ++i)
        colour[i].a = value;
    te::Mesh::set_colors(mesh, colours);
}

// The base has no shape of its own, so unless a subclass overrides this, GetMesh on an empty
// filter returns null.
void UiMeshElement::Build() {}

te::MeshFilter* UiMeshElement::GetMeshFilter()
{
    if (!te::Object::op_Implicit(meshFilter))
        meshFilter = te::Component::GetComponent<te::MeshFilter>(this);
    return meshFilter;
}

te::Mesh* UiMeshElement::GetMesh()
{
    te::MeshFilter* filter = GetMeshFilter();
    if (!te::Object::op_Implicit(filter))
        return nullptr;
    if (!te::Object::op_Implicit(te::MeshFilter::get_sharedMesh(filter)))
        osk::CallVirtual<&UiMeshElement::Build>(this);
    // The filter is read again because Build may have just filled it. Build can also leave it
    // empty, which gives null.
    te::Mesh* mesh = te::MeshFilter::get_sharedMesh(filter);
    return te::Object::op_Implicit(mesh) ? mesh : nullptr;
}

void UiMeshElement::SetMesh(te::Mesh* mesh)
{
    te::MeshFilter* filter = GetMeshFilter();
    if (te::Object::op_Implicit(filter))
        te::MeshFilter::set_sharedMesh(filter, mesh);
}

void UiMeshElement::Rebuild()
{
    // Clearing comes first because FilterToBuild returns null while a mesh is present, and a Build
    // relying on it would then do nothing.
    SetMesh(nullptr);
    osk::CallVirtual<&UiMeshElement::Build>(this);
}

void UiMeshElement::Start()
{
    // GetMesh may already have built the mesh before Start; a Build that begins with FilterToBuild
    // then leaves it as it is.
    osk::CallVirtual<&UiMeshElement::Build>(this);
}

te::MeshFilter* UiMeshElement::FilterToBuild(const char* kind)
{
    te::MeshFilter* filter = GetMeshFilter();
    // Null has two meanings here: a mesh already exists, which is normal and silent, or the filter
    // is missing, which is reported below.
    if (te::Object::op_Implicit(filter))
        return te::Object::op_Implicit(te::MeshFilter::get_sharedMesh(filter)) ? nullptr : filter;
    ReportMissingPart(this, kind, "mesh filter to build its mesh into; nothing is drawn");
    return nullptr;
}

bool UiMeshElement::StoreUvRect(const char* kind, te::Rect rect)
{
    // The four numbers are checked before the store, so the rectangle changes whole or not at all.
    // Negative numbers pass.
    if (!AcceptFinite(kind, "uv rectangle", {rect.x, rect.y, rect.width, rect.height}))
        return false;
    uvRect = rect;
    return true;
}

bool UiMeshElement::StoreSize(const char* kind, te::Vector2 value)
{
    // Sign is not checked here; a caller that needs sizes of zero or more calls AcceptNonNegative
    // as well, as SlicedPanelMesh does.
    if (!AcceptFinite(kind, "size", {value.x, value.y}))
        return false;
    size = value;
    return true;
}

namespace
{
// The pieces join into one sentence, such as: SlicedPanelMesh on "Frame" refused a size below
// zero; it keeps the one it had.
void RefuseSetting(UiMeshElement* self, const char* kind, const char* setting, const char* why)
{
    te::Debug::LogError(osk::NewString(std::string(kind) + " on \"" + osk::ToUtf8(te::Object::get_name(self)) +
                                       "\" refused a " + setting + " " + why + "; it keeps the one it had"));
}
} // namespace

bool UiMeshElement::AcceptFinite(const char* kind, const char* setting, std::initializer_list<float> values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            // Returning at the first bad number logs one error per call, however many are bad.
            RefuseSetting(this, kind, setting, "that is not a finite number");
            return false;
        }
    }
    return true;
}

bool UiMeshElement::AcceptNonNegative(const char* kind, const char* setting, std::initializer_list<float> values)
{
    for (float value : values)
    {
        // NaN compares false and passes, so this test has to be paired with a finite check.
        if (value < 0.0f)
        {
            RefuseSetting(this, kind, setting, "below zero");
            return false;
        }
    }
    return true;
}

OSK_DEFINE_CLASS(UiMeshElement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(alpha);
    // The filter is a cache filled by GetMeshFilter, so it stays out of the serialized data,
    // unlike the three settings around it.
    OSK_FIELD(meshFilter, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(uvRect);
    OSK_FIELD(size);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetUvRect, osk::kVirtual);
    OSK_METHOD(SetUvRect, "rect", osk::kVirtual);
    OSK_METHOD(GetSize, osk::kVirtual);
    OSK_METHOD(SetSize, "value", osk::kVirtual);
    OSK_METHOD(GetAlpha, osk::kVirtual);
    OSK_METHOD(SetAlpha, "value", osk::kVirtual);
    OSK_METHOD(ApplyAlpha, "value", osk::kVirtual);
    OSK_METHOD(Build, osk::kVirtual);
    OSK_METHOD(GetMeshFilter);
    OSK_METHOD(GetMesh);
    OSK_METHOD(SetMesh, "mesh");
    OSK_METHOD(Rebuild);
    OSK_MESSAGE(Start);
}
} // namespace Game
