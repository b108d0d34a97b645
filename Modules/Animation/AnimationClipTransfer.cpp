// The stored form of an animation clip ("AnimationClip", version 6), once for all five transfer
// visitors: the flags, the rotation curves plain or compressed, the Euler, position, scale, float
// and object-reference curves, sample rate, wrap mode and bounds, the muscle clip with its
// reserved size, the binding constant, two flags and the events. Older stored versions are
// converted by the checked reader (legacy flag from "m_AnimationType", root-motion attribute
// names, "classID" of version-1 bindings).
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurveTransfer.h"
#include "Modules/Animation/AnimationClipRotationCompression.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    if constexpr (requires { transfer.SetVersion(int16_t{2}); })
        transfer.SetVersion(2);
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The first form stored the class itself; a binding without it keeps no class.
            StoredClassID classID;
            transfer.Transfer(classID, "classID");
            typeID = StoredClassIDOf(ResolveStoredClassID(classID.value));
        }
        else
            transfer.Transfer(typeID, "typeID");
    }
    else
        transfer.Transfer(typeID, "typeID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}

template <class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Align();
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    transfer.Align();
}

namespace
{
constexpr uint32_t kMetaNotEditable = 0x10;

// The bytes to reserve for the muscle clip. A stored size is only a hint of what the arrays that
// follow will take: in memory they are no larger than twice their stored bytes plus the
// constant's fixed part, so a size that the stream could never fill is not reserved (the constant
// then comes from ordinary blocks), rather than asking the system for gigabytes on a stored word.
template <class TransferFunction>
uint32_t MuscleClipReserve(TransferFunction& transfer, uint32_t stored, const char* clipName)
{
    uint64_t range = UINT64_MAX;
    if constexpr (std::is_same_v<TransferFunction, BinaryRead>)
        range = transfer.GetSize();
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        range = transfer.GetStoredRangeSize();
    const uint64_t limit = range == UINT64_MAX ? UINT64_MAX : 2 * range + 2 * sizeof(skelvor::animation::ClipMuscleConstant);
    if (stored <= limit)
        return stored;
    TEVRA_LOG_WARNING("Animation Clip '%s' asks %u bytes for its muscle clip, more than its %llu stored bytes can "
                      "fill; nothing is reserved",
                      clipName, stored, static_cast<unsigned long long>(range));
    return 0;
}

// Root-motion float curves of the animator that clips of version 4 and older named "Motion".
void RenameMotionCurves(dynamic_array<FloatCurve>& curves)
{
    static const char* const kRenames[][2] = {
        {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
        {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
    };
    const int32_t animator = kClassIDAnimator;
    for (FloatCurve& curve : curves)
    {
        if (curve.type == nullptr || curve.type->persistentTypeID != animator)
            continue;
        for (const auto& rename : kRenames)
            if (curve.attribute == rename[0])
            {
                curve.attribute = rename[1];
                break;
            }
    }
}
} // namespace

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    constexpr bool kGenerating = std::is_same_v<TransferFunction, TypeTreeGenerate>;
    constexpr bool kSafeReading = std::is_same_v<TransferFunction, SafeBinaryRead>;
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{6}); })
        transfer.SetVersion(6);

    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaNotEditable);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaNotEditable);
    transfer.Align();

    // Rotation curves: the clip's own in one of the two fields, an empty one in the other. The
    // compressed field is left out of the stream altogether in the reduced layout.
    const bool reducedLayout = (transfer.GetFlags() & kTransferReducedLayout) != 0;
    if constexpr (TransferFunction::IsReading())
    {
        if (m_Compressed)
        {
            dynamic_array<QuaternionCurve> dropped(kMemTempAlloc);
            transfer.Transfer(dropped, "m_RotationCurves", kMetaHideInEditor);
            transfer.Align();
            if (!reducedLayout)
            {
                dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
                bool stored = true;
                if constexpr (kSafeReading)
                    stored = transfer.TransferIfStored(compressed, "m_CompressedRotationCurves", false);
                else
                    transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
                transfer.Align();
                if (stored)
                    DecompressRotationCurves(*this, compressed);
            }
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHideInEditor);
            transfer.Align();
            dynamic_array<CompressedAnimationCurve> dropped(kMemTempAlloc);
            transfer.Transfer(dropped, "m_CompressedRotationCurves", kMetaHideInEditor);
            transfer.Align();
        }
    }
    else
    {
        dynamic_array<QuaternionCurve> emptyCurves(kMemTempAlloc);
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        transfer.Transfer(m_Compressed ? emptyCurves : m_RotationCurves, "m_RotationCurves", kMetaHideInEditor);
        transfer.Align();
        if (!(m_Compressed && reducedLayout))
        {
            if constexpr (TransferFunction::IsWriting())
                if (m_Compressed)
                    CompressRotationCurves(*this, compressed);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
            transfer.Align();
        }
    }

    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if constexpr (kGenerating)
    {
        transfer.BeginTransfer("m_Bounds", "AABB", &m_Bounds, kMetaNone);
        clip_transfer::TransferMarked(transfer, m_Bounds.m_Center, "m_Center");
        clip_transfer::TransferMarked(transfer, m_Bounds.m_Extent, "m_Extent");
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(m_Bounds, "m_Bounds");

    if constexpr (kSafeReading)
    {
        if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
            RenameMotionCurves(m_FloatCurves);
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }

    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (kGenerating)
    {
        // Declared through a constant of its own, so that declaring allocates nothing here.
        skelvor::memory::ChainedAllocator scratch(1024, kMemTempAlloc);
        skelvor::animation::ClipMuscleConstant* declared = nullptr;
        skelvor::animation::EnsureMuscleClip(declared, 0, scratch);
        skelvor::animation::TransferMuscleClip(transfer, *declared, scratch, "m_MuscleClip");
    }
    else if constexpr (!TransferFunction::IsRemapping())
    {
        skelvor::animation::EnsureMuscleClip(m_MuscleClip, MuscleClipReserve(transfer, m_MuscleClipSize, GetName()),
                                             m_ClipAllocator);
        if (m_MuscleClip != nullptr)
            skelvor::animation::TransferMuscleClip(transfer, *m_MuscleClip, m_ClipAllocator, "m_MuscleClip");
    }

    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", kMetaNotEditable);
    transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", kMetaNotEditable);
    transfer.Align();
    transfer.Transfer(m_Events, "m_Events", kMetaHideInEditor);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
