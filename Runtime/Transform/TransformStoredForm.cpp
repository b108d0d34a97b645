// The stored form of Transform, and the load-time operations Reset and CheckConsistency. They
// work on the staging fields and the links; the live values are moved to and from the slot
// around reading and writing.
#include <cmath>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Infinity and NaN (all exponent bits set) become 0.
inline void ZeroIfNotFinite(float& value)
{
    if (!std::isfinite(value))
        value = 0.0f;
}
} // namespace

// One body serves reading, writing and remapping, and the order of the calls is the order of the
// stored fields. Rotation, position and scale pass through the staging fields, so the slot must be
// copied out before them and copied back after them.
template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsWriting())
    {
        // While a hierarchy exists the current values are in the slot. Without this copy the
        // staging fields would be written with whatever they last held.
        if (m_Hierarchy != nullptr)
        {
            TransformHierarchy::CompleteFence(m_Hierarchy);
            CopySlotToStaging();
        }
    }

    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");

    // The flag leaves out children and father together, so neither side of a link is stored
    // without the other.
    if ((transfer.GetFlags() & kTransferNoHierarchyLinks) == 0)
    {
        // m_Children holds raw pointers, so the links travel as PPtr values in a temporary array.
        // It starts empty on a read and is filled from the live list otherwise.
        dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
        {
            children.reserve(m_Children.size());
            for (Transform* child : m_Children)
                children.push_back(PPtr<Transform>(child));
        }
        transfer.Transfer(children, "m_Children", kMetaHideInEditor | kMetaStrongReference);
        transfer.Align();
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
        {
            // When the transfer does not write references back, the live child list stays as it
            // was and the temporary array is dropped.
            if (transfer.WritesBackReferences())
            {
                m_Children.clear();
                m_Children.reserve(children.size());
                // References to anything but a transform read as null.
                for (const PPtr<Transform>& child : children)
                    m_Children.push_back(DynamicObjectCast<Transform>(
                        InstanceIDToObjectForTransfer(child.GetInstanceID(), transfer.GetFlags())));
            }
        }
        TransferObjectPointer(transfer, m_Father, "m_Father", kMetaHideInEditor);
    }

    if constexpr (TransferFunction::IsReading())
    {
        if (m_Hierarchy != nullptr)
        {
            TransformHierarchy::CompleteFence(m_Hierarchy);
            CopyStagingToSlot(false);
        }
    }
}

// Only the staging fields get default values here. The links and the slot are not touched by these
// assignments.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Cleaning must come before the length test. A single NaN would make the length NaN, both
    // comparisons below would be false, and the rotation would stay NaN.
    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
        ZeroIfNotFinite(*value);

    Quaternionf& q = m_LocalRotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A near-zero length cannot be divided by, so it becomes identity. (0, 0, 0, 2) has length 2
    // and becomes (0, 0, 0, 1). A length already within 0.00001 of 1 is left bit for bit as it
    // was.
    if (length < 0.00001f)
        q = Quaternionf::identity();
    else if (std::fabs(length - 1.0f) >= 0.00001f)
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    // Repairs a one-sided link: the father named here gains this transform as its last child if
    // its list lacks it.
    if (m_Father != nullptr && m_Father->FindChildIndex(this) < 0)
        m_Father->m_Children.push_back(this);

    // The index advances only past an entry that is kept, because erasing moves the next entry
    // into position i.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "CheckConsistency: Transform child can't be loaded");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // The child's own m_Father decides. Only the entry in this list is dropped, and the child
        // is not changed.
        if (child->m_Father != this)
        {
            TEVRA_LOG_ERROR_OBJECT(child->GetInstanceID(), "CheckConsistency: Transform child has another parent");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removedDuplicate = false;
        // The first entry keeps its place and later copies go: [A, B, A] becomes [A, B]. However
        // many copies are removed, one error is logged per child.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removedDuplicate = true;
            }
            else
                ++j;
        }
        if (removedDuplicate)
            TEVRA_LOG_ERROR_OBJECT(child->GetInstanceID(), "CheckConsistency: Transform child is linked multiple times "
                                                           "to parent; removed extraneous links from parent");
        ++i;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
