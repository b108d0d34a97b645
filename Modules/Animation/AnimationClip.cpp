/*
 * Manages a clip's lifetime, its time range and its motion figures. Loading ends in AwakeFromLoad,
 * which sends a message to the clip's users, drops the cached range and calls one process-wide
 * callback; teardown notifies them again and empties the list of playing states. GetRange merges
 * curves, object keys, events and, for non-legacy clips, the muscle clip into one interval and
 * caches it. The speed, duration and looping getters read just the muscle clip, whose storage
 * belongs to the clip's allocator. The state list is circular around a head inside the clip, so
 * nodes must leave it before the clip is gone.
 */
#include "Modules/Animation/AnimationClip.h"
#include <cmath>
#include <limits>
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/human/HumanCurveTable.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
constexpr size_t kClipBlockSize = 4096;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// An inverted interval serves both as the start value for taking minima and maxima and as the mark
// of an empty cache. GetRange turns a still inverted result into (0, 1) before storing it, so a
// computed range never equals the mark.
const std::pair<float, float> kRangeNotComputed{kInfinity, -kInfinity};

AnimationClip::ClipChangedCallback s_ClipChangedCallback = nullptr;

// The negated comparisons also hold when a side is NaN: a NaN bound is taken over, and the next
// curve's bound replaces it.
template <class Curves>
void ExtendByCurves(const Curves& curves, float& begin, float& end)
{
    for (const auto& record : curves)
    {
        const std::pair<float, float> range = record.curve.GetRange();
        if (!(begin < range.first))
            begin = range.first;
        if (!(end > range.second))
            end = range.second;
    }
}
} // namespace

// A lone node points at itself, so unlinking it again only rewrites its own links.
void AnimationClip::StateListNode::Unlink()
{
    next->previous = previous;
    previous->next = next;
    next = previous = this;
}

void AnimationClip::StateListNode::InsertBefore(StateListNode& position)
{
    // Leaving the old list first keeps position.previous right even when the node already stands
    // directly before position. As the list is circular, inserting before the head appends at the
    // tail.
    if (IsLinked())
        Unlink();
    next = &position;
    previous = position.previous;
    position.previous->next = this;
    position.previous = this;
}

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode), m_ClipAllocator(kClipBlockSize, label), m_RotationCurves(kMemAnimation),
      m_EulerCurves(kMemAnimation), m_PositionCurves(kMemAnimation), m_ScaleCurves(kMemAnimation),
      m_FloatCurves(kMemAnimation), m_PPtrCurves(kMemAnimation), m_Events(kMemAnimation)
{
}

AnimationClip::~AnimationClip()
{
    // Listeners hear of the change while the curves and the muscle clip still exist.
    m_ChangeCallbacks.Notify(kChangeCallbackContentChanged);
    ReleaseClipData();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    // States still linked to a clip that goes without its pre-destroy step forget it.
    while (m_ClipStateList.next != &m_ClipStateList)
        m_ClipStateList.next->Unlink();
}

void AnimationClip::ReleaseClipData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Release();
}

void AnimationClip::Reset()
{
    Super::Reset();
    m_WrapMode = 0;
}

void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback)
{
    s_ClipChangedCallback = callback;
}

AnimationClip::ClipChangedCallback AnimationClip::GetClipChangedCallback()
{
    return s_ClipChangedCallback;
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SendMessageToUsers(kOnDidModifyMotion);
    // Dropped before the callback runs, so a range asked for there comes from the loaded curves.
    m_CachedRange = kRangeNotComputed;
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(this, m_ClipStateList);
}

void AnimationClip::CleanupBeforeDestroy()
{
    // The callback gets the list while the states are still linked and can walk it; the loop then
    // removes the head's next node until the head stands alone.
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(nullptr, m_ClipStateList);
    while (m_ClipStateList.next != &m_ClipStateList)
        m_ClipStateList.next->Unlink();
    MessageData data;
    data.SetObject(this, TypeOf<AnimationClip>());
    SendMessageToUsers(kOnDidDeleteMotion, data);
    Super::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the new name. Null counts as the empty name, so giving
    // null to an unnamed clip sends no message.
    const bool changed = m_Name != (name != nullptr ? name : "");
    Super::SetName(name);
    if (changed)
        SendMessageToUsers(kOnDidModifyMotion);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    float begin = kInfinity;
    float end = -kInfinity;
    if (!IsLegacy() && m_MuscleClip != nullptr)
    {
        begin = m_MuscleClip->m_StartTime;
        end = m_MuscleClip->m_StopTime;
    }
    ExtendByCurves(m_RotationCurves, begin, end);
    ExtendByCurves(m_EulerCurves, begin, end);
    ExtendByCurves(m_PositionCurves, begin, end);
    ExtendByCurves(m_ScaleCurves, begin, end);
    ExtendByCurves(m_FloatCurves, begin, end);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        // Keys must be in time order, since just the first and last are read. The last object
        // stays for one more sample: a final key at 2 s with 50 samples per second ends the range
        // at 2.02 s.
        begin = std::min(begin, record.curve.front().time);
        end = std::max(end, record.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Events too must be in time order. A non-finite time is passed over so that it cannot
        // stretch the range to infinity.
        if (std::isfinite(m_Events.front().time))
            begin = std::min(begin, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            end = std::max(end, m_Events.back().time);
    }
    if (begin == kInfinity && end == -kInfinity)
    {
        begin = 0.0f;
        end = 1.0f;
    }
    m_CachedRange = {begin, end};
    return m_CachedRange;
}

const skelvor::animation::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // The figure getters below test the pointer alone, so a muscle clip with size 0 still answers
    // there but is null here.
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

void AnimationClip::EnsureMuscleClip()
{
    // The namespace must be spelled out, as the bare name would find this member function.
    skelvor::animation::EnsureMuscleClip(m_MuscleClip, m_MuscleClipSize, m_ClipAllocator);
}

float AnimationClip::GetDuration() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const skelvor::math::float3& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const double length = std::sqrt(static_cast<double>(speed.x) * speed.x + static_cast<double>(speed.y) * speed.y +
                                    static_cast<double>(speed.z) * speed.z);
    // Scales the linear speed by 1 + (angular speed / 2)^2: speed (3, 0, 4) has length 5, and with
    // an angular speed of 2 the result is 5 * (1 + 1) = 10.
    const double turn = static_cast<double>(GetAverageAngularSpeed()) / 2.0;
    return static_cast<float>(length * (1.0 + turn * turn));
}

bool AnimationClip::IsHumanMotion() const
{
    // A muscle clip decides alone, by a used slot (not -1) from 14 up; the float curves are
    // searched just when there is none, with the same limit on the curve index.
    if (m_MuscleClip != nullptr)
    {
        for (uint32_t i = 14; i < skelvor::animation::ClipMuscleConstant::kIndexCount; ++i)
            if (m_MuscleClip->m_IndexArray[i] != -1)
                return true;
        return false;
    }
    const TypeRecord* animator = TypeManager::Get().GetPlaceholderType(kClassIDAnimator);
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.type == nullptr || curve.type->persistentTypeID != animator->persistentTypeID)
            continue;
        // The attribute name is hashed because the human curve table is looked up by CRC32.
        const uint32_t hash =
            Crc32::Finalize(Crc32::Update(Crc32::Init(), curve.attribute.c_str(), curve.attribute.size()));
        if (skelvor::human::HumanCurveIndexFromHash(hash) > 13)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

dynamic_array<int32_t> AnimationClip::CollectClipIDs() const
{
    dynamic_array<int32_t> ids(kMemDynamicArray);
    ids.push_back(GetInstanceID());
    return ids;
}

namespace
{
void InitializeAnimationClipClass()
{
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AnimationClip, kClassIDAnimationClip, kTypeNoFlags, &InitializeAnimationClipClass,
                                      nullptr, nullptr)
