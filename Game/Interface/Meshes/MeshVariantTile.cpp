/*
 * Puts one mesh out of a list on the tile's mesh filter and works out the tile's four ground
 * corners. Start picks the first variant, and SelectVariant can change it later. The corners are
 * built on first request and then shared by later callers, including the gizmo drawing.
 */
#include "Game/Interface/Meshes/MeshVariantTile.h"
#include <string>
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
using TevraEngine::Vector3;

namespace
{
constexpr float kCornerMarkRadius = 0.25f;

osk::Class* MeshArrayClass()
{
    return osk::GetArrayClass(TevraEngine::Mesh::GetClass(), 1);
}
} // namespace

void MeshVariantTile::Ctor()
{
    BehaviourBase::Ctor();
    size = 1.0f;
}

// A missing list counts as empty. With three variants the valid indices are 0 to 2; index 3, or a
// missing mesh filter, logs an error and leaves the current mesh in place.
void MeshVariantTile::SelectVariant(int32_t index)
{
    const int64_t count = variants == nullptr ? 0 : static_cast<int64_t>(variants->length);
    if (index < 0 || index >= count || !TevraEngine::Object::op_Implicit(meshFilter))
    {
        TevraEngine::Debug::LogError(osk::NewString("MeshVariantTile: no variant " + std::to_string(index) +
                                                    " among " + std::to_string(count) +
                                                    (meshFilter == nullptr ? " (no mesh filter)" : "")));
        return;
    }
    TevraEngine::MeshFilter::set_mesh(meshFilter, osk::ArrayElements<TevraEngine::Mesh*>(variants)[index]);
}

void MeshVariantTile::SelectFirstVariant()
{
    SelectVariant(0);
}

// The size is half a side: centre (10, 0, 5) with size 1 gives (9, 0, 4), (9, 0, 6), (11, 0, 6)
// and (11, 0, 4). Position and size are read only on the first call, and callers get the cached
// array itself, so writing to it changes it for the others.
osk::Array* MeshVariantTile::GetCorners()
{
    if (corners != nullptr)
        return corners;
    const Vector3 centre = GetPosition();
    const float s = size;
    // The signs go round the square, so neighbouring entries share a side.
    static constexpr float kSigns[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    osk::Array* made = NewVertexArray(4);
    Vector3* corner = osk::ArrayElements<Vector3>(made);
    for (int32_t i = 0; i < 4; ++i)
        corner[i] = Vector3{centre.x + kSigns[i][0] * s, centre.y, centre.z + kSigns[i][1] * s};
    corners = made;
    return corners;
}

void MeshVariantTile::Start()
{
    SelectFirstVariant();
}

// Drawing also fills the corner cache if nothing has asked for it yet.
void MeshVariantTile::OnDrawGizmos()
{
    TevraEngine::Gizmos::set_color(TevraEngine::Color{0.0f, 1.0f, 1.0f, 1.0f});
    osk::Array* points = GetCorners();
    for (int32_t i = 0; i < 4; ++i)
        TevraEngine::Gizmos::DrawSphere(osk::ArrayElements<Vector3>(points)[i], kCornerMarkRadius);
}

OSK_DEFINE_CLASS(MeshVariantTile, kGameImageName, kGameNamespace)
{
    OSK_FIELD(meshFilter);
    OSK_FIELD(variants, osk::TypeIs(&MeshArrayClass));
    OSK_FIELD(size);
    // Not saved with the scene, as GetCorners can rebuild it.
    OSK_FIELD(corners, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&VertexArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SelectVariant, "index");
    OSK_METHOD(SelectFirstVariant);
    OSK_METHOD(GetCorners);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
