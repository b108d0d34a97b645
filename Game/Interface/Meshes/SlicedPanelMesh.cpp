/*
 * Shapes a 16-vertex grid into a bordered panel by moving whole grid lines and remapping its
 * texture. Build assigns a fresh grid, then applies the stored size, border and texture rectangle
 * through the same setters callers use. SetSize places the four lines on both axes, while
 * SetBorder moves just the inner ones, measuring from the outer lines it finds. The setters store
 * their value before they ask for the mesh, because GetMesh may call Build, which reads the stored
 * values.
 */
#include "Game/Interface/Meshes/SlicedPanelMesh.h"
#include <algorithm>
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "SlicedPanelMesh";

// The cell table is an array of int arrays, and this is the element type of its outer array.
osk::Class* IntArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}

// The panel's vertex array when the mesh is the 16-vertex grid, else null.
osk::Array* GridVertices(te::Mesh* mesh)
{
    if (mesh == nullptr)
        return nullptr;
    osk::Array* vertices = te::Mesh::get_vertices(mesh);
    // The length test guards the fixed grid indices used below: SetMesh can assign a mesh of
    // another shape, which the setters then leave alone.
    return vertices != nullptr && vertices->length == static_cast<uintptr_t>(kPanelGridVertices) ? vertices : nullptr;
}

// Writes x alone, as SetRowY writes y alone, so columns and rows can be moved independently.
void SetColumnX(osk::Array* vertices, int32_t column, float x)
{
    for (int32_t row = 0; row < 4; ++row)
        osk::ArrayElements<te::Vector3>(vertices)[PanelGridVertex(row, column)].x = x;
}

void SetRowY(osk::Array* vertices, int32_t row, float y)
{
    for (int32_t column = 0; column < 4; ++column)
        osk::ArrayElements<te::Vector3>(vertices)[PanelGridVertex(row, column)].y = y;
}

// Corners run 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Cell 0 is at the bottom
// left, cell 2 at the bottom right and cell 6 at the top left.
te::Vector3 CellCorner(osk::Array* vertices, int32_t cell, int32_t corner)
{
    return osk::ArrayElements<te::Vector3>(vertices)[PanelCellVertex(cell, corner)];
}

void WriteBack(te::Mesh* mesh, osk::Array* vertices)
{
    te::Mesh::set_vertices(mesh, vertices);
    // The corners may have moved, and stale bounds could get a visible panel culled.
    te::Mesh::RecalculateBounds(mesh);
}
} // namespace

void SlicedPanelMesh::Ctor()
{
    UiMeshElement::Ctor();
    size = te::Vector2{64.0f, 64.0f};
    border = te::Vector2{16.0f, 16.0f};
    uvRect = te::Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

osk::Array* SlicedPanelMesh::GetCellTable()
{
    osk::Array* table = osk::NewArray(IntArrayClass(), kPanelCells);
    for (int32_t k = 0; k < kPanelCells; ++k)
    {
        osk::Array* cell = osk::NewArray(osk::Corlib().int32, 4);
        for (int32_t j = 0; j < 4; ++j)
            osk::ArrayElements<int32_t>(cell)[j] = PanelCellVertex(k, j);
        osk::StoreReference(&osk::ArrayElements<osk::Array*>(table)[k], cell);
    }
    return table;
}

void SlicedPanelMesh::SetSize(te::Vector2 value)
{
    // NaN is not below zero, so it passes the first test and is refused by StoreSize, which checks
    // for finite numbers.
    if (!AcceptNonNegative(kKind, "size", {value.x, value.y}) || !StoreSize(kKind, value))
        return;
    osk::Array* vertices = GridVertices(GetMesh());
    if (vertices == nullptr)
        return;
    // A panel narrower than twice its border keeps the full border with a middle of no width.
    const float c = std::max(0.0f, value.x * 0.5f - border.x);
    const float d = std::max(0.0f, value.y * 0.5f - border.y);
    // Size 64 with border 16 gives c = 16 and columns -32, -16, 16, 32. Size 20 gives c = 0 and
    // columns -16, 0, 0, 16, so the panel is drawn 32 wide.
    const float columns[4] = {-(c + border.x), -c, c, c + border.x};
    const float rows[4] = {-(d + border.y), -d, d, d + border.y};
    for (int32_t i = 0; i < 4; ++i)
    {
        SetColumnX(vertices, i, columns[i]);
        SetRowY(vertices, i, rows[i]);
    }
    WriteBack(GetMesh(), vertices);
}

te::Vector2 SlicedPanelMesh::GetBorder()
{
    return border;
}

void SlicedPanelMesh::SetBorder(te::Vector2 value)
{
    if (!AcceptFinite(kKind, "border", {value.x, value.y}) || !AcceptNonNegative(kKind, "border", {value.x, value.y}))
        return;
    border = value;
    osk::Array* vertices = GridVertices(GetMesh());
    if (vertices == nullptr)
        return;
    const te::Vector2 shown = osk::CallVirtual<&UiMeshElement::GetSize>(static_cast<UiMeshElement*>(this));
    // Clamping to half the size lets the inner lines meet but not cross: on a panel 64 wide with
    // outer lines at -32 and 32, a border of 40 acts as 32 and both inner columns land on 0.
    const float cx = std::max(0.0f, std::min(value.x, shown.x * 0.5f));
    const float cy = std::max(0.0f, std::min(value.y, shown.y * 0.5f));
    // The outer lines stay where the last resize put them; the border is measured inward.
    const float bottom = CellCorner(vertices, 0, 0).y;
    const float top = CellCorner(vertices, 6, 1).y;
    const float left = CellCorner(vertices, 0, 0).x;
    const float right = CellCorner(vertices, 2, 3).x;
    SetRowY(vertices, 1, bottom + cy);
    SetRowY(vertices, 2, top - cy);
    SetColumnX(vertices, 1, left + cx);
    SetColumnX(vertices, 2, right - cx);
    WriteBack(GetMesh(), vertices);
}

void SlicedPanelMesh::SetUvRect(te::Rect rect)
{
    if (!StoreUvRect(kKind, rect))
        return;
    te::Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    osk::Array* uv = te::Mesh::get_uv(mesh);
    if (uv == nullptr || uv->length != static_cast<uintptr_t>(kPanelGridVertices))
        return;
    // Equal thirds of the rectangle, whatever the borders; v counts up from the bottom row.
    for (int32_t row = 0; row < 4; ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            const float u = rect.x + rect.width * static_cast<float>(column) / 3.0f;
            // The rectangle's y counts down from the top while v counts up, hence the flip. With y
            // 0.5 and height 0.5, the top row gets v 0.5 and the bottom row 0.
            const float v = 1.0f - (rect.y + rect.height * static_cast<float>(3 - row) / 3.0f);
            osk::ArrayElements<te::Vector2>(uv)[PanelGridVertex(row, column)] = te::Vector2{u, v};
        }
    }
    te::Mesh::set_uv(mesh, uv);
}

void SlicedPanelMesh::Build()
{
    // Null means there is no filter or it already has a mesh, so a second Build changes nothing.
    te::MeshFilter* filter = FilterToBuild(kKind);
    if (filter == nullptr)
        return;
    // The grid must be assigned before the setters run: they call GetMesh, which would call Build
    // again if the filter were still empty.
    te::MeshFilter::set_sharedMesh(filter, UiMeshFactory::CreatePanelGrid());
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(this), size);
    // SetBorder comes after SetSize because it measures from the outer lines that SetSize has just
    // placed.
    SetBorder(border);
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(this), uvRect);
}

OSK_DEFINE_CLASS(SlicedPanelMesh, kGameImageName, kGameNamespace)
{
    // Size and texture rectangle are registered by the base class, so the border is the one field
    // added here.
    OSK_FIELD(border);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetCellTable);
    OSK_METHOD(SetSize, "value", osk::kVirtual);
    OSK_METHOD(SetUvRect, "rect", osk::kVirtual);
    OSK_METHOD(Build, osk::kVirtual);
    OSK_METHOD(GetBorder);
    OSK_METHOD(SetBorder, "value");
}
} // namespace Game
