#pragma once
// Camera-facing quads are turned in the vertex shader from three per-camera built-in vectors
// (tangent, normal, camera position and yaw) and one keyword. The batch manager owns what they
// need from start-up: the names, the keyword index and the billboard vertex format.
//
//   SetBillboardShaderParams(keywords, device.GetBuiltinParamValues(), faceCameraPos, view, position);
//
//   BillboardParamsScope scope(keywords, builtins);   // shadow rendering: other values for a while
//   scope.Set(false, shadowView, Vector3f(0, 0, 0));
//   ... render ...                                    // the camera's values return at the end
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
class MeshVertexFormat;
struct BuiltinShaderValues;
struct ShaderKeywordSet;

class BillboardBatchManager
{
public:
    explicit BillboardBatchManager(MemLabelId label);

    // The keyword "BILLBOARD_FACE_CAMERA_POS" in the global keyword map.
    int GetFaceCameraPosKeyword() const { return m_FaceCameraPosKeyword; }
    // Slots of "tevra_BillboardTangent", "tevra_BillboardNormal", "tevra_BillboardCameraParams" in
    // the built-in vector table.
    int GetTangentSlot() const { return m_TangentSlot; }
    int GetNormalSlot() const { return m_NormalSlot; }
    int GetCameraParamsSlot() const { return m_CameraParamsSlot; }
    // The vertex format of billboard quads (position, first and second texture coordinates);
    // null before the graphics start-up.
    MeshVertexFormat* GetVertexFormat() const;
    // Its interleaved stride in bytes.
    int GetVertexStride() const;

private:
    int m_FaceCameraPosKeyword = -1;
    int m_TangentSlot = -1;
    int m_NormalSlot = -1;
    int m_CameraParamsSlot = -1;
    int m_VertexStride = 0;
};

// Created by a start-up callback, freed by the matching clean-up; created on first use before.
BillboardBatchManager& GetBillboardBatchManager();

// Sets or clears the face-camera-position keyword and writes the three billboard vectors for the
// view matrix and camera position (the device's built-in values are marked dirty).
void SetBillboardShaderParams(ShaderKeywordSet& keywords, BuiltinShaderValues& builtins, bool faceCameraPos,
                              const Matrix4x4f& view, const Vector3f& cameraPosition);

// Saves the billboard vectors and keyword bit when made; puts them back when destroyed, but only
// when Set was called in between.
class BillboardParamsScope
{
public:
    BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& builtins);
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    void Set(bool faceCameraPos, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderValues& m_Builtins;
    float m_Saved[3][4];
    bool m_SavedKeyword;
    bool m_Changed = false;
};
