/*
 * Reads, writes and describes the muscle clip constant through four transfer visitors, with one
 * SerializeTraits per stored record. EnsureMuscleClip makes the constant in the clip's allocator;
 * TransferMuscleClip then wraps it with that allocator and hands it to the visitor, which descends
 * through the nested records. The order of the Transfer calls is the stored layout, so moving,
 * adding or dropping one changes the format. Streams of older versions are put right after their
 * fields are read, and only in the SafeBinaryRead instantiation.
 */
#include "Modules/Animation/ClipMuscleConstant.h"
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>
#include "Modules/Animation/skelvor/math/SkelvorValueTransfer.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace skelvor::animation
{
// The constant lives in allocator memory that is released without running destructors.
static_assert(std::is_trivially_destructible_v<ClipMuscleConstant>);

ClipMuscleConstant::ClipMuscleConstant()
{
    // The array has no initialiser of its own, so this is what makes each entry empty. Entries
    // that a shorter stored array does not reach stay at -1 in a fresh constant.
    std::fill(m_IndexArray, m_IndexArray + kIndexCount, -1);
}

namespace muscle_clip_transfer
{
// A fixed array stored as a "staticvector": the writer stores the full capacity as the count,
// readers keep at most the capacity and step over stored entries past it. Answers the stored
// count (-1 when the checked reader found no such field; the capacity when writing).
template <class T, size_t kCapacity, class TransferFunction>
int64_t TransferStaticVector(TransferFunction& transfer, T (&data)[kCapacity], const char* name)
{
    // The type tree needs the shape only: one sample element stands for all of them, and data is
    // left alone.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginTransfer(name, "staticvector", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        T element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return static_cast<int64_t>(kCapacity);
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Entries the stream does not store keep their values: the read starts from them.
        std::vector<T> stored(data, data + kCapacity);
        // A missing field leaves data as it was, and -1 keeps that case apart from a stored array
        // of length 0.
        if (!transfer.TransferIfStored(stored, name, true))
            return -1;
        // The copy is cut at the capacity, but the answer is the stored length. With a capacity of
        // 21 and 8 stored entries, 8 are copied and 8 is returned, from which a caller can
        // recognise an older layout.
        std::copy_n(stored.begin(), std::min(stored.size(), kCapacity), data);
        return static_cast<int64_t>(stored.size());
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // This reader has no field names to go by: it takes a count and then the elements, exactly
        // in stream order.
        int32_t count = 0;
        transfer.TransferBasicData(count);
        // A refused count leaves data unchanged and is reported as 0 entries. The minimum element
        // size lets the count be tested before any element is read.
        if (!transfer.ValidateCount(count, SerializedMinimumSize<T>()))
            return 0;
        const size_t stored = static_cast<size_t>(count);
        for (size_t i = 0; i < std::min(stored, kCapacity); ++i)
            transfer.Transfer(data[i], "data");
        // Past the capacity: read and dropped (the count was bounded by the bytes left).
        for (size_t i = kCapacity; i < stored && !transfer.HasError(); ++i)
        {
            // Surplus entries must still be consumed, or the next field would be read from the
            // middle of this array.
            T dropped{};
            transfer.Transfer(dropped, "data");
        }
        return count;
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // Unused entries are written as well, so the array takes its full length in each stream
        // written here.
        int32_t count = static_cast<int32_t>(kCapacity);
        transfer.TransferBasicData(count);
        for (T& element : data)
            transfer.Transfer(element, "data");
        return static_cast<int64_t>(kCapacity);
    }
    else
        return static_cast<int64_t>(kCapacity);
}

template <class TransferFunction>
void SetVersion(TransferFunction& transfer, int16_t version)
{
    // Visitors without a SetVersion member compile this to nothing, so the traits can call it for
    // all of them.
    if constexpr (requires { transfer.SetVersion(version); })
        transfer.SetVersion(version);
}

template <class TransferFunction>
bool StoredVersionAtMost(TransferFunction& transfer, int16_t version)
{
    // Only the checked reader knows the version of the stream. For the others this is false at run
    // time, so the upgrade steps never run and BinaryRead takes its data to be in the current
    // layout.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        return transfer.IsVersionSmallerOrEqual(version);
    else
        return false;
}

// The records that hold arrays travel with the allocator their arrays come from.
struct StoredStreamedClip
{
    // The wrappers hold references only: values read land straight in the constant, and a wrapper
    // must not outlive the record or the allocator it names.
    StreamedClip& clip;
    RuntimeBaseAllocator& allocator;
};
struct StoredDenseClip
{
    DenseClip& clip;
    RuntimeBaseAllocator& allocator;
};
struct StoredConstantClip
{
    ConstantClip& clip;
    RuntimeBaseAllocator& allocator;
};
struct StoredClip
{
    Clip& clip;
    RuntimeBaseAllocator& allocator;
};
// "m_Clip": the offset pointer and, under it, the record it points at.
struct StoredClipPointer
{
    // A reference to the pointer itself, not to the record, because reading or writing may have to
    // create the record and set the pointer.
    OffsetPtr<Clip>& clip;
    RuntimeBaseAllocator& allocator;
};
struct StoredMuscleClip
{
    ClipMuscleConstant& constant;
    RuntimeBaseAllocator& allocator;
};
} // namespace muscle_clip_transfer
} // namespace skelvor::animation

// Shorthands of this file for the records above.
namespace mct = skelvor::animation::muscle_clip_transfer;

template <>
struct SerializeTraits<skelvor::animation::HumanGoal>
{
    // Lower bound on the stored bytes of one goal: the three weights take 12 and the hint position
    // 12, which leaves 40 for the transform. It has to follow the field list below.
    static constexpr size_t kMinStoredSize = 64;
    static const char* GetTypeString() { return "HumanGoal"; }

    template <class TransferFunction>
    static void Transfer(skelvor::animation::HumanGoal& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_X, "m_X");
        transfer.Transfer(data.m_WeightT, "m_WeightT");
        transfer.Transfer(data.m_WeightR, "m_WeightR");
        transfer.Transfer(data.m_HintT, "m_HintT");
        transfer.Transfer(data.m_HintWeightT, "m_HintWeightT");
    }
};

template <>
struct SerializeTraits<skelvor::animation::HandPose>
{
    // The bound counts an empty DoF array: 40 bytes for the transform, 4 for the array's count and
    // 16 for the four floats after it. The usual 20 DoFs are not included, since a stream may
    // store fewer.
    static constexpr size_t kMinStoredSize = 60;
    static const char* GetTypeString() { return "HandPose"; }

    template <class TransferFunction>
    static void Transfer(skelvor::animation::HandPose& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_GrabX, "m_GrabX");
        mct::TransferStaticVector(transfer, data.m_DoFArray, "m_DoFArray");
        transfer.Transfer(data.m_Override, "m_Override");
        transfer.Transfer(data.m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(data.m_InOut, "m_InOut");
        transfer.Transfer(data.m_Grab, "m_Grab");
    }
};

template <>
struct SerializeTraits<skelvor::animation::HumanPose>
{
    static const char* GetTypeString() { return "HumanPose"; }

    template <class TransferFunction>
    static void Transfer(skelvor::animation::HumanPose& data, TransferFunction& transfer)
    {
        mct::SetVersion(transfer, 2);
        transfer.Transfer(data.m_RootX, "m_RootX");
        transfer.Transfer(data.m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(data.m_LookAtWeight, "m_LookAtWeight");
        mct::TransferStaticVector(transfer, data.m_GoalArray, "m_GoalArray");
        transfer.Transfer(data.m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(data.m_RightHandPose, "m_RightHandPose");
        mct::TransferStaticVector(transfer, data.m_DoFArray, "m_DoFArray");
        // The stored length is kept because the upgrade below needs to know how many entries
        // really came from the stream.
        const int64_t storedTDoF = mct::TransferStaticVector(transfer, data.m_TDoFArray, "m_TDoFArray");
        // Version 1 kept fewer translation DoFs: the entries it had move to their later places.
        if (mct::StoredVersionAtMost(transfer, 1) && storedTDoF >= 0 && storedTDoF <= 20)
        {
            // Entries the stream did not supply are cleared first, so a move from one of them
            // carries zero and not an old value. With 8 stored entries, 8 to 20 are cleared, then
            // 7 goes to 17, 6 to 13, 5 to 9 and 4 to 5. A missing field (-1) or a full array of 21
            // skips the whole step.
            for (size_t i = static_cast<size_t>(storedTDoF); i <= 20; ++i)
                data.m_TDoFArray[i] = skelvor::math::float3();
            data.m_TDoFArray[17] = data.m_TDoFArray[7];
            data.m_TDoFArray[13] = data.m_TDoFArray[6];
            // Entry 5 has to be copied out before the next line overwrites it with entry 4.
            data.m_TDoFArray[9] = data.m_TDoFArray[5];
            data.m_TDoFArray[5] = data.m_TDoFArray[4];
        }
    }
};

template <>
struct SerializeTraits<skelvor::animation::ValueDelta>
{
    // Two floats of 4 bytes each.
    static constexpr size_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "ValueDelta"; }

    template <class TransferFunction>
    static void Transfer(skelvor::animation::ValueDelta& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Start, "m_Start");
        transfer.Transfer(data.m_Stop, "m_Stop");
    }
};

template <>
struct SerializeTraits<mct::StoredStreamedClip>
{
    static const char* GetTypeString() { return "StreamedClip"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredStreamedClip& data, TransferFunction& transfer)
    {
        // The element count has no named field of its own; it travels with the array, and dataSize
        // and data are handed over together so that they stay in step.
        skelvor::TransferOffsetPtrArray(transfer, data.clip.dataSize, data.clip.data, data.allocator, "data");
        transfer.Transfer(data.clip.curveCount, "curveCount");
    }
};

template <>
struct SerializeTraits<mct::StoredDenseClip>
{
    static const char* GetTypeString() { return "DenseClip"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredDenseClip& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.clip.m_FrameCount, "m_FrameCount");
        transfer.Transfer(data.clip.m_CurveCount, "m_CurveCount");
        transfer.Transfer(data.clip.m_SampleRate, "m_SampleRate");
        transfer.Transfer(data.clip.m_BeginTime, "m_BeginTime");
        // The sample count goes with the array here too. It is a separate stored figure: nothing
        // here checks it against the frame count times the curve count.
        skelvor::TransferOffsetPtrArray(transfer, data.clip.m_SampleArraySize, data.clip.m_SampleArray, data.allocator,
                                        "m_SampleArray");
    }
};

template <>
struct SerializeTraits<mct::StoredConstantClip>
{
    static const char* GetTypeString() { return "ConstantClip"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredConstantClip& data, TransferFunction& transfer)
    {
        skelvor::TransferOffsetPtrArray(transfer, data.clip.dataSize, data.clip.data, data.allocator, "data");
    }
};

template <>
struct SerializeTraits<mct::StoredClip>
{
    static const char* GetTypeString() { return "Clip"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredClip& data, TransferFunction& transfer)
    {
        // Each part gets its own wrapper around the same allocator, so the arrays of all three
        // come from the memory that holds the constant.
        mct::StoredStreamedClip streamed{data.clip.m_StreamedClip, data.allocator};
        transfer.Transfer(streamed, "m_StreamedClip");
        mct::StoredDenseClip dense{data.clip.m_DenseClip, data.allocator};
        transfer.Transfer(dense, "m_DenseClip");
        mct::StoredConstantClip constant{data.clip.m_ConstantClip, data.allocator};
        transfer.Transfer(constant, "m_ConstantClip");
    }
};

template <>
struct SerializeTraits<mct::StoredClipPointer>
{
    static const char* GetTypeString() { return "OffsetPtr"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredClipPointer& data, TransferFunction& transfer)
    {
        skelvor::animation::Clip local{};
        skelvor::animation::Clip* clip = &local; // the type tree describes a record that need not exist
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
        {
            // Writing can change the constant too: a null pointer gets a default record, which
            // stays in place afterwards. A record that already exists is reused, so reading again
            // fills the same one.
            if (data.clip.IsNull())
            {
                if (void* memory = data.allocator.Allocate(sizeof(skelvor::animation::Clip), 8))
                    data.clip.Set(new (memory) skelvor::animation::Clip{});
                else if constexpr (TransferFunction::IsReading())
                {
                    TEVRA_LOG_ERROR("Out of memory reading a muscle clip's baked curves");
                    // Marking the transfer failed and returning here keeps the pointer null.
                    // Reading on into the local record would leave its arrays in the allocator
                    // with nothing pointing at them.
                    transfer.MarkFailed();
                    return;
                }
                // A writer out of memory still writes an empty record, so that the stream stays whole.
            }
            if (!data.clip.IsNull())
                clip = data.clip.Get();
        }
        // At this point clip is either the record in the allocator or the empty local one, so the
        // same code serves describing, reading and writing.
        mct::StoredClip stored{*clip, data.allocator};
        transfer.Transfer(stored, "data");
    }
};

template <>
struct SerializeTraits<mct::StoredMuscleClip>
{
    static const char* GetTypeString() { return "ClipMuscleConstant"; }

    template <class TransferFunction>
    static void Transfer(mct::StoredMuscleClip& data, TransferFunction& transfer)
    {
        skelvor::animation::ClipMuscleConstant& c = data.constant;
        // This is the version the field list below describes. A change to the layout needs a
        // higher number here and an upgrade step for the streams stored before it.
        mct::SetVersion(transfer, 3);
        transfer.Transfer(c.m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(c.m_StartX, "m_StartX");
        transfer.Transfer(c.m_StopX, "m_StopX");
        transfer.Transfer(c.m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(c.m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(c.m_AverageSpeed, "m_AverageSpeed");
        mct::StoredClipPointer clip{c.m_Clip, data.allocator};
        transfer.Transfer(clip, "m_Clip");
        transfer.Transfer(c.m_StartTime, "m_StartTime");
        transfer.Transfer(c.m_StopTime, "m_StopTime");
        transfer.Transfer(c.m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(c.m_Level, "m_Level");
        transfer.Transfer(c.m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
        // The returned length is not used: the shift for older streams further down goes by the
        // version alone.
        mct::TransferStaticVector(transfer, c.m_IndexArray, "m_IndexArray");
        skelvor::TransferOffsetPtrArray(transfer, c.m_ValueArrayDeltaCount, c.m_ValueArrayDelta, data.allocator,
                                        "m_ValueArrayDelta");
        skelvor::TransferOffsetPtrArray(transfer, c.m_ValueArrayReferencePoseCount, c.m_ValueArrayReferencePose,
                                        data.allocator, "m_ValueArrayReferencePose");
        transfer.Transfer(c.m_Mirror, "m_Mirror");
        transfer.Transfer(c.m_LoopTime, "m_LoopTime");
        transfer.Transfer(c.m_LoopBlend, "m_LoopBlend");
        // Version 1 had one loop flag, read as both.
        if (mct::StoredVersionAtMost(transfer, 1))
            c.m_LoopTime = c.m_LoopBlend;
        transfer.Transfer(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(c.m_StartAtOrigin, "m_StartAtOrigin");
        transfer.Transfer(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(c.m_HeightFromFeet, "m_HeightFromFeet");
        // The eleven flags before this are stored back to back, so the padding comes once, after
        // the last of them.
        transfer.Align();
        // Version 2 and older had three index entries fewer from 48 on: the entries from 48 move
        // up to their places (top down, so that none is overwritten before it moved).
        if (mct::StoredVersionAtMost(transfer, 2))
        {
            // Three entries fewer than 200 is 197, so the last old index is 196. It moves to 199,
            // the end of the array, and the walk finishes with 48 going to 51. Entries 0 to 47
            // keep their places.
            for (int i = 196; i >= 48; --i)
                c.m_IndexArray[i + 3] = c.m_IndexArray[i];
        }
    }
};

namespace skelvor::animation
{
void EnsureMuscleClip(ClipMuscleConstant*& constant, uint32_t reserveSize, memory::ChainedAllocator& allocator)
{
    // An existing constant is kept with its contents, and nothing is reserved for it.
    if (constant != nullptr)
        return;
    // Reserving comes before the first allocation, so that the constant and the arrays read after
    // it can share the reserved memory.
    allocator.Reserve(reserveSize);
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), 16);
    // On failure the constant stays null, so a caller has to test it before passing it on by
    // reference.
    if (memory == nullptr)
    {
        TEVRA_LOG_ERROR("Out of memory making a clip's muscle clip constant (%zu bytes)", sizeof(ClipMuscleConstant));
        return;
    }
    // Built in place, so the defaults and the -1 index entries are there before any reader runs.
    // The memory belongs to the allocator and must not be deleted through this pointer.
    constant = new (memory) ClipMuscleConstant();
}

template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, ClipMuscleConstant& constant, memory::ChainedAllocator& allocator,
                        const char* name)
{
    // The wrapper carries the allocator down to the nested array records, since the visitor's own
    // Transfer call takes just a value and a name.
    muscle_clip_transfer::StoredMuscleClip stored{constant, allocator};
    transfer.Transfer(stored, name);
}

// The template's body is visible in this source file only, so other files can link just the
// visitors instantiated here. A further visitor needs its own line.
template void TransferMuscleClip<TypeTreeGenerate>(TypeTreeGenerate&, ClipMuscleConstant&, memory::ChainedAllocator&,
                                                   const char*);
template void TransferMuscleClip<BinaryWrite>(BinaryWrite&, ClipMuscleConstant&, memory::ChainedAllocator&,
                                              const char*);
template void TransferMuscleClip<BinaryRead>(BinaryRead&, ClipMuscleConstant&, memory::ChainedAllocator&, const char*);
template void TransferMuscleClip<SafeBinaryRead>(SafeBinaryRead&, ClipMuscleConstant&, memory::ChainedAllocator&,
                                                 const char*);
} // namespace skelvor::animation
