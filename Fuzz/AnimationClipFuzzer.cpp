// An animation clip's stored form (curves of every kind, packed rotation curves, events, the
// binding constant and the muscle clip) read into a fresh clip: first byte bit 0 the other byte
// order, bit 1 a stored tree from the input (older layouts and their conversions), bit 2 the
// plain reader, else the clip's own tree. The clip is then woken as loaded, asked its range and
// motion figures and written back; no muscle clip pointer may leave the clip's allocator and no
// curve may hold more keys than the input could. With TEVRA_FUZZ_SEED_DIR set it writes seeds
// there at start-up: a plain and a packed clip for each reader, and one behind its stored tree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurveTransfer.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
TypeTree* s_Tree = nullptr;

AnimationClip* SeedClip(bool compressed)
{
    AnimationClip* clip = FuzzNewResetObject<AnimationClip>();
    clip->SetName("Walk");
    clip->SetCompressed(compressed);
    clip->SetSampleRate(30.0f);
    QuaternionCurve rotation;
    rotation.path = "Hull/Turret";
    for (float time : {0.0f, 0.5f, 1.25f})
    {
        KeyframeTpl<Quaternionf> key = clip_transfer::NewKey<Quaternionf>();
        key.time = time;
        key.value = Quaternionf(0.0f, std::sin(time * 0.5f), 0.0f, std::cos(time * 0.5f));
        rotation.curve.GetArray().push_back(key);
    }
    clip->GetRotationCurves().push_back(rotation);
    Vector3Curve position;
    position.path = "Hull";
    KeyframeTpl<Vector3f> key = clip_transfer::NewKey<Vector3f>();
    key.value = Vector3f(0.0f, 1.0f, 0.0f);
    position.curve.GetArray().push_back(key);
    clip->GetPositionCurves().push_back(position);
    FloatCurve intensity;
    intensity.path = "Hull/Lamp";
    intensity.attribute = "m_Intensity";
    intensity.curve.GetArray().push_back(Keyframe(0.0f, 1.0f));
    intensity.curve.GetArray().push_back(Keyframe(1.0f, 3.0f));
    clip->GetFloatCurves().push_back(intensity);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    event.intParameter = 2;
    clip->GetEvents().push_back(event);
    return clip;
}

void WriteSeeds(const char* folder)
{
    for (bool compressed : {false, true})
    {
        AnimationClip* clip = SeedClip(compressed);
        FuzzWriteStoredFormSeedPair(folder, compressed ? "packed-clip" : "clip", *clip, 0);
        if (!compressed)
        {
            // The stored-tree mode: the clip's tree as a file stores it, then the stream.
            dynamic_array<uint8_t> seed(kMemTempAlloc);
            seed.push_back(uint8_t(2));
            WriteTypeTree(*s_Tree, seed, 22, false);
            BinaryWrite writer;
            clip->VirtualTransfer(writer);
            seed.insert(seed.end(), writer.GetData(), writer.GetData() + writer.GetSize());
            std::FILE* out = std::fopen((std::string(folder) + "/clip-stored-tree").c_str(), "wb");
            if (out != nullptr)
            {
                std::fwrite(seed.data(), 1, seed.size(), out);
                std::fclose(out);
            }
        }
        DestroySingleObject(clip);
    }
}

template <class Curves>
void CheckKeyCounts(const Curves& curves, size_t inputSize)
{
    for (const auto& curve : curves)
        if (curve.curve.GetKeyCount() > inputSize)
            std::abort();
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<AnimationClip>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    AnimationClip* clip = FuzzNewObjectFromStoredForm<AnimationClip>(*s_Tree, data, size, options);
    // Every key takes stored bytes, so no curve outgrows its input; packed key times of bit size 0
    // take none, up to the packed vectors' limit for such runs.
    CheckKeyCounts(clip->GetRotationCurves(), size * 8 + PackedBitVector::kMaxItemsWithoutBits);
    CheckKeyCounts(clip->GetPositionCurves(), size);
    CheckKeyCounts(clip->GetScaleCurves(), size);
    CheckKeyCounts(clip->GetEulerCurves(), size);
    CheckKeyCounts(clip->GetFloatCurves(), size);
    if (clip->GetEvents().size() > size)
        std::abort();
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    // Stored key times are any floats (a NaN among them gives a NaN range): asked, not checked.
    clip->GetRange();
    clip->GetDuration();
    clip->GetAverageSpeed();
    clip->GetApparentSpeed();
    clip->IsLooping();
    if (const skelvor::animation::ClipMuscleConstant* muscle = clip->GetMuscleClip())
    {
        const skelvor::memory::ChainedAllocator& allocator = clip->GetClipAllocator();
        if (!allocator.Owns(muscle, sizeof(*muscle)))
            std::abort();
        const skelvor::animation::Clip* baked = muscle->m_Clip.Get();
        if (baked != nullptr &&
            (!allocator.Owns(baked, sizeof(*baked)) ||
             (baked->m_DenseClip.m_SampleArraySize != 0 &&
              !allocator.Owns(baked->m_DenseClip.m_SampleArray.Get(), size_t(baked->m_DenseClip.m_SampleArraySize) * 4)) ||
             (baked->m_StreamedClip.dataSize != 0 &&
              !allocator.Owns(baked->m_StreamedClip.data.Get(), size_t(baked->m_StreamedClip.dataSize) * 4)) ||
             (baked->m_ConstantClip.dataSize != 0 &&
              !allocator.Owns(baked->m_ConstantClip.data.Get(), size_t(baked->m_ConstantClip.dataSize) * 4))))
            std::abort();
    }
    BinaryWrite writer;
    clip->VirtualTransfer(writer);
    DestroySingleObject(clip);
    return 0;
}
