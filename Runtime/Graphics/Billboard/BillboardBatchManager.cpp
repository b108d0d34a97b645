/*
 * Computes the per-camera billboard vectors and writes them, with one keyword, into the shader
 * state. The manager resolves the built-in slots and the keyword index once, in its constructor,
 * and the functions below read them from it. SetBillboardShaderParams overwrites the current
 * values, while BillboardParamsScope takes a copy first and writes it back when it ends. Both work
 * on a keyword set and value table owned by the caller, which must outlive a scope.
 */
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Position, first and second texture coordinates.
constexpr ShaderChannelMask kBillboardChannels = 49;
PredefinedMeshVertexFormat s_BillboardVertexFormat(kBillboardChannels);

RuntimeStatic<BillboardBatchManager, true> s_BillboardBatchManager(kMemTerrain, 16, "Rendering",
                                                                    "BillboardBatchManager", 1);

// Splits the name's index into a tag and a table position. Gives -1 when the tag is not the
// built-in vector tag or the position lies past the table, so a result of 0 or more can index the
// vector table directly.
int BuiltinVectorSlot(const FastPropertyName& name)
{
    if ((static_cast<uint32_t>(name.index) & FastPropertyName::kBuiltinTagMask) != FastPropertyName::kBuiltinVectorTag)
        return -1;
    const int slot = static_cast<int>(static_cast<uint32_t>(name.index) & FastPropertyName::kBuiltinIndexMask);
    return slot < BuiltinShaderValues::kVectorCount ? slot : -1;
}

Vector3f Row(const Matrix4x4f& m, int row)
{
    return Vector3f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2));
}
} // namespace

BillboardBatchManager::BillboardBatchManager(MemLabelId)
{
    // Interned in this order; the last three belong to the billboard assets' materials.
    static const char* const kNames[] = {"tevra_BillboardTangent",     "tevra_BillboardNormal",
                                         "tevra_BillboardCameraParams", "tevra_BillboardInfo",
                                         "tevra_BillboardSize",         "tevra_BillboardImageTexCoords"};
    FastPropertyName names[6];
    for (int i = 0; i < 6; ++i)
        names[i].Init(kNames[i]);
    // Only the first three names are resolved to slots; the others were initialised above just to
    // intern them.
    m_TangentSlot = BuiltinVectorSlot(names[0]);
    m_NormalSlot = BuiltinVectorSlot(names[1]);
    m_CameraParamsSlot = BuiltinVectorSlot(names[2]);
    m_FaceCameraPosKeyword = GetGlobalKeywordMap().Create("BILLBOARD_FACE_CAMERA_POS");
    VertexChannelsInfo layout{};
    // Only the stride is kept from this build; the layout itself is dropped.
    m_VertexStride = static_cast<int>(BuildInterleavedChannels(layout, kDefaultChannelFormats, kBillboardChannels, 0));
}

MeshVertexFormat* BillboardBatchManager::GetVertexFormat() const
{
    return s_BillboardVertexFormat.GetFormat();
}

int BillboardBatchManager::GetVertexStride() const
{
    return m_VertexStride;
}

BillboardBatchManager& GetBillboardBatchManager()
{
    return *s_BillboardBatchManager;
}

void SetBillboardShaderParams(ShaderKeywordSet& keywords, BuiltinShaderValues& builtins, bool faceCameraPos,
                              const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    const BillboardBatchManager& manager = GetBillboardBatchManager();
    if (faceCameraPos)
        keywords.Enable(manager.GetFaceCameraPosKeyword());
    else
        keywords.Disable(manager.GetFaceCameraPosKeyword());

    const Vector3f z = Row(view, 2);
    const Vector3f up(0.0f, 1.0f, 0.0f);
    // Crossing with up removes any tilt: the result is (-z.z, 0, z.x), so a view row of (0, 0.5,
    // 0.5) gives the same tangent, (-1, 0, 0), as (0, 0, 1).
    Vector3f tangent = Cross(z, up);
    // Near the vertical the product is too short to give a stable direction. The replacement row
    // is not normalised, so a scaled view matrix shows in the tangent.
    if (SqrMagnitude(tangent) <= 1e-6f)
        tangent = Row(view, 0); // looking straight up or down: the view's own x axis
    else
        tangent = Normalize(tangent);
    Vector3f normal = Cross(up, tangent);
    // Reached only after the fallback above, when the view's x axis itself runs along up; a
    // tangent from the cross product is level and of unit length.
    if (SqrMagnitude(normal) <= 1e-6f)
        normal = Row(view, 1);
    else
        normal = Normalize(normal);
    // Yaw around the y axis, moved from atan2's signed range to 0 and above: tangent (1, 0, 0)
    // gives -pi/2, stored as 3 * pi/2, about 4.712.
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.2831855f;

    WriteBuiltinVectorAt(builtins, manager.GetTangentSlot(), tangent.x, tangent.y, tangent.z, 0.0f);
    WriteBuiltinVectorAt(builtins, manager.GetNormalSlot(), normal.x, normal.y, normal.z, 0.0f);
    WriteBuiltinVectorAt(builtins, manager.GetCameraParamsSlot(), cameraPosition.x, cameraPosition.y,
                         cameraPosition.z, angle);
    builtins.dirty = true;
}

BillboardParamsScope::BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& builtins)
    : m_Keywords(keywords), m_Builtins(builtins)
{
    const BillboardBatchManager& manager = GetBillboardBatchManager();
    const int slots[3] = {manager.GetTangentSlot(), manager.GetNormalSlot(), manager.GetCameraParamsSlot()};
    for (int i = 0; i < 3; ++i)
    {
        // An unresolved slot has nothing to save; its copy is zeroed and the destructor skips it.
        if (slots[i] >= 0)
            std::memcpy(m_Saved[i], builtins.vectors[slots[i]], sizeof(m_Saved[i]));
        else
            std::memset(m_Saved[i], 0, sizeof(m_Saved[i]));
    }
    m_SavedKeyword = keywords.IsEnabled(manager.GetFaceCameraPosKeyword());
}

void BillboardParamsScope::Set(bool faceCameraPos, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    SetBillboardShaderParams(m_Keywords, m_Builtins, faceCameraPos, view, cameraPosition);
    // The saved values date from construction, so several calls to Set still end in the state from
    // before the scope.
    m_Changed = true;
}

BillboardParamsScope::~BillboardParamsScope()
{
    // Without a call to Set, changes made by others during the scope are left standing.
    if (!m_Changed)
        return;
    const BillboardBatchManager& manager = GetBillboardBatchManager();
    if (m_SavedKeyword)
        m_Keywords.Enable(manager.GetFaceCameraPosKeyword());
    else
        m_Keywords.Disable(manager.GetFaceCameraPosKeyword());
    const int slots[3] = {manager.GetTangentSlot(), manager.GetNormalSlot(), manager.GetCameraParamsSlot()};
    for (int i = 0; i < 3; ++i)
    {
        if (slots[i] >= 0)
            std::memcpy(m_Builtins.vectors[slots[i]], m_Saved[i], sizeof(m_Saved[i]));
    }
    // The vectors have changed once more, so the flag is raised even if it was cleared after the
    // scope's own values were used.
    m_Builtins.dirty = true;
}
