/*
 * Fills a job's output with one matrix per bone, by one of three paths: identity when there is no
 * pose, a plain copy in pose space, or root inverse times bone times bind pose. The pose is built
 * first, in temp-job memory, and destroyed after the last matrix is written. An owned job record
 * goes last, since the steps before it read from it. Matrices are column-major: row r of column c
 * sits at c * 4 + r.
 */
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/AvatarBinding.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMatrixJob.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"

using namespace skelvor::animation;
using skelvor::math::float4;

namespace skin_matrices_impl
{
Matrix4x4f ToMatrix(const float4x4& m)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
    {
        out.m_Data[c * 4 + 0] = m.c[c].x;
        out.m_Data[c * 4 + 1] = m.c[c].y;
        out.m_Data[c * 4 + 2] = m.c[c].z;
        out.m_Data[c * 4 + 3] = m.c[c].w;
    }
    return out;
}

// Column-major a times b, so b acts on a point first and a second.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m_Data[k * 4 + row] * b.m_Data[c * 4 + k];
            r.m_Data[c * 4 + row] = sum;
        }
    return r;
}

// The fourth row of an affine matrix: 0 under the axes, 1 under the translation.
void ForceAffine(Matrix4x4f& m)
{
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[15] = 1.0f;
}
} // namespace skin_matrices_impl
using namespace skin_matrices_impl;

void CalculateAnimatorSkinMatrices(SkinMatrixJob* job)
{
    skelvor::memory::HeapAllocator allocator(kMemTempJobAlloc);
    float4 rootRotation(0, 0, 0, 1);
    SkeletonPoseMatrix* pose = job->poseSource != nullptr
                                   ? AvatarBinding::PreparePose(*job->poseSource, job->rootIndex, job->rootAccess,
                                                                allocator, rootRotation)
                                   : nullptr;
    if (pose == nullptr)
    {
        TEVRA_LOG_ERROR("no animated pose. thread failure.");
        // The output is filled on failure too, so that its consumer does not read unset matrices.
        for (int32_t i = 0; i < job->matrixCount; ++i)
            job->output[i] = Matrix4x4f::identity;
    }
    else
    {
        if ((reinterpret_cast<uintptr_t>(job->output) & 15u) != 0)
            TEVRA_LOG_FATAL("Skin matrices must be 16-byte aligned");
        // A bone index past the skeleton reads the root's matrix rather than outside the pose.
        auto poseOf = [&](int32_t i)
        {
            const int32_t node = job->boneIndices[i];
            return ToMatrix(pose->m_X[node < pose->m_Count ? node : 0]);
        };
        if (job->poseSpace != 0)
        {
            for (int32_t i = 0; i < job->matrixCount; ++i)
            {
                job->output[i] = poseOf(i);
                ForceAffine(job->output[i]);
            }
        }
        else
        {
            // A root index outside the pose, such as -1, falls back to node 0.
            const int32_t root = job->rootIndex >= 0 && job->rootIndex < pose->m_Count ? job->rootIndex : 0;
            // A rigid inverse: the conjugate rotation, and the negated translation turned by it.
            // With no rotation and the root at (0, 1, 0) it moves by (0, -1, 0), so a bone at (0,
            // 3, 0) comes out at (0, 2, 0). Scale in the root's matrix is not divided out.
            skelvor::math::xform inverse;
            inverse.q = skelvor::math::QuatConj(rootRotation);
            const float4& t = pose->m_X[root].c[3];
            inverse.t = skelvor::math::QuatRotate(inverse.q, skelvor::math::float3(-t.x, -t.y, -t.z));
            const Matrix4x4f rootInverse = ToMatrix(skelvor::math::XformToMatrix(inverse));
            const Matrix4x4f* bindPoses = nullptr;
            // Fewer bind poses than matrices turns them off for the whole mesh, not just for the
            // bones past the end.
            if (job->meshData != nullptr &&
                job->meshData->m_BindPose.size() >= static_cast<size_t>(job->matrixCount))
                bindPoses = job->meshData->m_BindPose.data();
            for (int32_t i = 0; i < job->matrixCount; ++i)
            {
                Matrix4x4f m = Multiply(rootInverse, poseOf(i));
                if (bindPoses != nullptr)
                    m = Multiply(m, bindPoses[i]);
                ForceAffine(m);
                job->output[i] = m;
            }
        }
    }
    DestroySkeletonPose(pose, allocator);
    if (job->ownsRecord != 0)
    {
        // The mesh pointer lives in the record, so its reference is dropped before the record is
        // deleted.
        if (job->meshData != nullptr)
            job->meshData->Release();
        TEVRA_DELETE(job, kMemTempJobAlloc);
    }
}
