#pragma once
// A keyframed animation asset: curves that drive transform positions, rotations and scales,
// float properties and object references by binding path and attribute, a sample rate, a default
// wrap mode, bounds and events. A clip may also carry a baked muscle clip (kept, saved and asked
// for its times and speeds; nothing samples it) with the binding constant naming what its curves
// drive.
//
// Loading fills a clip (its stored form is in AnimationClipTransfer.cpp); awake from load resets
// the cached range and tells the states and users that play the clip. Everything else reads.
//
//   std::pair<float, float> range = clip.GetRange();   // seconds, cached
//   for (const Vector3Curve& curve : clip.GetPositionCurves()) ...
#include <cstdint>
#include <utility>
#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"

namespace skelvor::animation
{
struct ClipMuscleConstant;
}

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    void SetName(const char* name) override;

    // (begin, end) in seconds over every curve, PPtr key and the first and last event (and the
    // muscle clip's times for non-legacy clips); (0, 1) when nothing gives a time. Cached until
    // the next awake from load; a clip that never woke answers (0, 0).
    std::pair<float, float> GetRange();

    // The muscle clip's motion figures; 0, false or the zero vector without one.
    float GetDuration() const;
    float GetAverageAngularSpeed() const;
    Vector3f GetAverageSpeed() const;
    float GetApparentSpeed() const;
    bool IsHumanMotion() const;
    bool IsLooping() const;
    // The clip's own instance ID, alone.
    dynamic_array<int32_t> CollectClipIDs() const;
    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }

    // The muscle clip when it is set and reserved space, else null.
    const skelvor::animation::ClipMuscleConstant* GetMuscleClip() const;
    skelvor::animation::ClipMuscleConstant* GetMuscleClipForWrite() { return m_MuscleClip; }
    // Gives the clip a default muscle clip when it has none (what reading and writing do).
    void EnsureMuscleClip();
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    skelvor::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }

    // The process-wide callback told when a clip wakes (with the clip) and before it goes (with
    // null), with the list of states that play it. The animation module installs it.
    struct StateListNode
    {
        StateListNode* next = this;
        StateListNode* previous = this;
        void* state = nullptr; // the playing state that owns the node
        bool IsLinked() const { return next != this; }
        void Unlink();
        void InsertBefore(StateListNode& position);
    };
    typedef void (*ClipChangedCallback)(AnimationClip* clip, StateListNode& states);
    static void SetClipChangedCallback(ClipChangedCallback callback);
    static ClipChangedCallback GetClipChangedCallback();
    StateListNode& GetClipStateList() { return m_ClipStateList; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    bool GetHasGenericRootTransform() const { return m_HasGenericRootTransform; }
    bool GetHasMotionFloatCurves() const { return m_HasMotionFloatCurves; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    // The curves and events. Builders of clips (content tools, tests) fill them before the
    // clip wakes; everyone else only reads.
    dynamic_array<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    dynamic_array<Vector3Curve>& GetEulerCurves() { return m_EulerCurves; }
    dynamic_array<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    dynamic_array<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    dynamic_array<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    dynamic_array<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    dynamic_array<AnimationEvent>& GetEvents() { return m_Events; }
    const dynamic_array<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    const dynamic_array<Vector3Curve>& GetEulerCurves() const { return m_EulerCurves; }
    const dynamic_array<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const dynamic_array<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const dynamic_array<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const dynamic_array<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }
    AnimationClipBindingConstant& GetClipBindingConstant() { return m_ClipBindingConstant; }
    const AnimationClipBindingConstant& GetClipBindingConstant() const { return m_ClipBindingConstant; }

private:
    // Releases the muscle clip and every block of the clip's allocator.
    void ReleaseClipData();

    skelvor::memory::ChainedAllocator m_ClipAllocator;
    StateListNode m_ClipStateList;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;
    bool m_Legacy = false;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    skelvor::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};
