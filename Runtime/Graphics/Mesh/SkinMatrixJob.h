#pragma once
// The skin-matrix hook: a skinned mesh bound to an animated avatar skeleton asks the animation
// module for its bone matrices straight from the skeleton's global pose instead of reading bone
// transforms. The module installs the hook when it registers; while none is installed a caller
// takes its ordinary path.
//
//   if (SkinMatrixHook hook = GetSkinMatrixHook()) hook(job);
#include <cstdint>
#include "Runtime/Transform/TransformAccess.h"

class Matrix4x4f;
struct SharedMeshData;
// The animator-side owner of the avatar skeleton and its pose; defined by the animation module.
struct AvatarBindingOwner;

struct SkinMatrixJob
{
    const AvatarBindingOwner* poseSource;
    const uint16_t* boneIndices; // skeleton node of each output matrix
    int32_t rootIndex;           // the node that stands for the renderer's root
    int32_t matrixCount;
    SharedMeshData* meshData; // one counted reference whose bind poses apply, or null
    uint8_t poseSpace;        // copy the pose matrices without root or bind-pose correction
    TransformAccess rootAccess;
    uint8_t ownsRecord; // the job drops the mesh-data reference and frees the record (label "TempJobAlloc")
    Matrix4x4f* output; // 16-byte aligned, matrixCount matrices
};

using SkinMatrixHook = void (*)(SkinMatrixJob* job);
void SetSkinMatrixHook(SkinMatrixHook hook);
SkinMatrixHook GetSkinMatrixHook();
