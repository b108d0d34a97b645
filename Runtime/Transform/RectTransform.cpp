/*
 * Keeps a rectangle's layout values (anchors, anchored position, size delta, pivot) and the
 * inherited local position in step, in both directions. A layout setter first absorbs pending
 * moves, then stores its value, recomputes position and rectangle, and goes down to the children
 * when the rectangle changed. A move made through the Transform setters goes the other way: it
 * leaves a change bit in the hierarchy, and the next layout access or ProcessMovedRectTransforms
 * turns the local position back into an anchored position. A depth counter shared by all instances
 * keeps a nested access from absorbing moves while an outer update is running.
 */
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Meta flag every stored layout vector carries.
const uint32_t kLayoutVectorMetaFlags = 0x200000;

// Both hold -1 while the class is not registered; OwnSystemMask and ProcessMovedRectTransforms
// test for that.
int32_t s_ChangeSystem = -1;
int32_t s_ParentHierarchyChangeSystem = -1;
// Counts nested layout operations. The destructor does the decrement, so early returns in the
// methods that open a scope keep the count balanced.
struct UpdateDepthScope
{
    UpdateDepthScope() { ++gRectTransformUpdateDepth; }
    ~UpdateDepthScope() { --gRectTransformUpdateDepth; }
    UpdateDepthScope(const UpdateDepthScope&) = delete;
    UpdateDepthScope& operator=(const UpdateDepthScope&) = delete;
};

uint64_t OwnSystemMask()
{
    // The change system's number is its bit in the hierarchy's masks: system 5 gives 32.
    // Unregistered gives 0, which matches no change bit and also avoids a shift by a negative
    // count.
    return s_ChangeSystem >= 0 ? uint64_t(1) << s_ChangeSystem : 0;
}

// The setters' tolerance, in units in the last place.
constexpr int32_t kLayoutValueUlps = 10;

void QueueHierarchyOf(Transform& transform)
{
    if (TransformHierarchy* hierarchy = transform.GetTransformHierarchy())
        GetTransformChangeDispatch().QueueHierarchyIfChanged(*hierarchy);
}

// The instance IDs of the transforms of a list of accesses: the work done for each may
// change the tree (messages reach user code), so transforms are looked up again one by one.
void CollectInstanceIDs(const TransformAccess* transforms, uint32_t count, dynamic_array<int32_t>& ids)
{
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform =
            transforms[i].hierarchy != nullptr ? transforms[i].hierarchy->transforms[transforms[i].index] : nullptr;
        if (transform != nullptr)
            ids.push_back(transform->GetInstanceID());
    }
}

// Where the pivot sits in the parent's space when the anchored position is zero: the point
// between the anchor corners that the pivot names.
Vector2f PivotPointInParent(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& pivot)
{
    // Per axis: corners at 0 and 200 with a pivot of 0.25 give 50. When both anchors coincide, the
    // pivot drops out and the result is the anchor itself.
    return Vector2f(anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
                    anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y);
}

RectTransform* FindRectTransform(int32_t instanceID)
{
    // Null when the object is gone or is of another type, so callers test the result for each ID.
    return DynamicObjectCast<RectTransform>(Object::IDToPointer(instanceID));
}

// A transform got a new parent: its layout is recomputed under the new parent's rectangle.
void OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectInstanceIDs(transforms, count, ids);
    for (int32_t id : ids)
    {
        if (RectTransform* rectTransform = FindRectTransform(id))
        {
            // Dimension messages sent by the update can reach code that reads layout values; the
            // scope makes such reads count as nested, so they do not absorb moves halfway through.
            UpdateDepthScope depth;
            rectTransform->UpdateRecursive(true);
        }
    }
}

void OnBeforeTransformParentChanged(Object*, int, MessageData&)
{
    // An anchored position is measured from the parent's rectangle, so a pending move has to be
    // converted while the old parent is still in place. Afterwards the same local position would
    // be measured against the wrong rectangle.
    RectTransform::ProcessMovedRectTransforms();
}

// --- Stored form ---
template <class TransferFunction>
void TransferLayoutVector(TransferFunction& transfer, Vector2f& value, const char* name)
{
    transfer.Transfer(value, name, kLayoutVectorMetaFlags);
}


// --- Class registration ---
void InitRectTransformClass()
{
    RegisterRenamedField("RectTransform", "m_Position", "m_AnchoredPosition");
    // Only position changes are of interest: rotation and scale are not inputs of the layout
    // computed here.
    s_ChangeSystem = GetTransformChangeDispatch().RegisterSystemForType(
        "gRectTransformGlobalTChangeSystem", TypeOf<RectTransform>(), kTransformChangePosition);
    s_ParentHierarchyChangeSystem = GetTransformHierarchyChangeDispatch().RegisterSystemForType(
        "gRectTransformParentHierarchyChangeSystem", TypeOf<RectTransform>(), kHierarchyChangeParent,
        &OnParentHierarchyChanged);
    SetOptionalModuleHook(kHookProcessMovedRectTransforms, &RectTransform::ProcessMovedRectTransforms);
    GetMessageHandler().RegisterMessageCallback(TypeOf<RectTransform>(), kOnBeforeTransformParentChanged,
                                                &OnBeforeTransformParentChanged,
                                                kOnBeforeTransformParentChanged.parameterType);
    RegisterRectTransformAnimationBinding();
}

void CleanupRectTransformClass()
{
    UnregisterRectTransformAnimationBinding();
    // The hook is cleared only while it still points here, so another function installed since
    // then stays.
    if (GetOptionalModuleHook(kHookProcessMovedRectTransforms) == &RectTransform::ProcessMovedRectTransforms)
        SetOptionalModuleHook(kHookProcessMovedRectTransforms, nullptr);
    // Either dispatch may already be gone at this point, hence the tests before unregistering.
    if (HasTransformHierarchyChangeDispatch())
        GetTransformHierarchyChangeDispatch().UnregisterSystem(s_ParentHierarchyChangeSystem);
    if (HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(s_ChangeSystem);
    // Back to the unregistered state: the own mask becomes 0 and ProcessMovedRectTransforms
    // returns at once.
    s_ParentHierarchyChangeSystem = -1;
    s_ChangeSystem = -1;
}
} // namespace

int32_t gRectTransformUpdateDepth = 0;

// The zero rectangle is a placeholder; m_RectDirty starts at 1, so the first read computes it.
// With these defaults and no rectangular parent it becomes x -50, y -50, width 100, height 100.
RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode),
      m_Rect(0.0f, 0.0f, 0.0f, 0.0f),
      m_AnchorMin(0.5f, 0.5f),
      m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f),
      m_SizeDelta(100.0f, 100.0f),
      m_Pivot(0.5f, 0.5f),
      m_PositionFromAnchors(0),
      m_RectDirty(1),
      m_SavedSize(0.0f, 0.0f),
      m_SavedWorldPosition(0.0f, 0.0f, 0.0f)
{
}

RectTransform::~RectTransform() = default;

int32_t RectTransform::GetChangeSystem()
{
    return s_ChangeSystem;
}

int32_t RectTransform::GetParentHierarchyChangeSystem()
{
    return s_ParentHierarchyChangeSystem;
}

// --- Object operations ---

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateDepthScope depth;
    const int32_t bits = static_cast<int32_t>(mode);
    if ((bits & kAwakeFromLoadActivation) != 0)
        ApplyPendingMoves(true);
    // A move still pending now is replaced by the position the anchors give.
    m_PositionFromAnchors = 1;
    // A mode with any of these bits updates the layout without dimension messages. The reapply
    // call further down still goes out for plain activation, but not when activation is combined
    // with other bits.
    const bool quiet = (bits & (1 | kAwakeFromLoadFromCode | kAwakeFromLoadActivation)) != 0;
    UpdateRecursive(!quiet);
    m_PositionFromAnchors = 0;
    if (bits == kAwakeFromLoadActivation || !quiet)
        SendReapplyDrivenProperties();
}

// Changes the inputs only. Position and rectangle follow at the next update, which the dirty flag
// triggers when GetRect or a child's anchor lookup needs the rectangle.
void RectTransform::SetLayoutDefaults(bool keepAnchoredPosition)
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    if (!keepAnchoredPosition)
        m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
}

void RectTransform::Reset()
{
    Super::Reset();
    SetLayoutDefaults(false);
}

void RectTransform::OnTransformReplaced()
{
    SetLayoutDefaults(true);
    ResetFromContext();
}

void RectTransform::ResetFromContext()
{
    Super::ResetFromContext();
    // The rectangle is sized after the sprite of the game object's sprite renderer; this build has
    // no sprite renderer, so there is never a sprite to take the size from.
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (operation == kWillDestroySingleComponentDeactivate)
    {
        MessageData data;
        SendMessageToSubtree(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// --- Layout values ---

Vector2f RectTransform::GetAnchoredPosition()
{
    UpdateDepthScope depth;
    ApplyPendingMoves(true);
    return m_AnchoredPosition;
}

// Shared path of the layout setters; `field` is a member of this object. Returns whether the value
// was stored, and a stored value has already been carried through to the position, the rectangle
// and the children.
bool RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    UpdateDepthScope depth;
    // Must come before the store: the update below derives the local position from the anchored
    // position, so a move not yet absorbed would be overwritten by the old layout.
    ApplyPendingMoves(true);
    // Near-equal values are dropped altogether: 1.000001 over 1.0 is about 8 units away, so the
    // old value stays and no message is sent.
    if (EqualWithinUlps(field, value, kLayoutValueUlps))
        return false;
    field = value;
    UpdateRecursive(true);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMin, value);
}
bool RectTransform::SetAnchorMax(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMax, value);
}
bool RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    return SetLayoutValue(m_AnchoredPosition, value);
}
bool RectTransform::SetSizeDelta(const Vector2f& value)
{
    return SetLayoutValue(m_SizeDelta, value);
}
bool RectTransform::SetPivot(const Vector2f& value)
{
    return SetLayoutValue(m_Pivot, value);
}

// The reference is to the member itself, so its contents change with later updates; copy it to
// keep a value.
const Rectf& RectTransform::GetRect()
{
    UpdateDepthScope depth;
    ApplyPendingMoves(true);
    // Refreshes the children too if the rectangle changed, but sends no message, since this is
    // only a read.
    if (m_RectDirty != 0)
        UpdateRecursive(false);
    return m_Rect;
}

// --- Layout ---

void RectTransform::GetParentAnchorCorners(Vector2f& anchorMin, Vector2f& anchorMax)
{
    // Without a rectangular parent these zeros stay, so both corners fall on the parent's origin
    // whatever the anchors are.
    Vector2f parentMin(0.0f, 0.0f), parentSize(0.0f, 0.0f);
    Transform* father = GetParent();
    if (father != nullptr && father->Is<RectTransform>())
    {
        RectTransform& parent = static_cast<RectTransform&>(*father);
        // The parent's update calls this method in turn, so a chain of dirty ancestors is brought
        // up to date from the top down before its rectangle is used.
        if (parent.m_RectDirty != 0)
            parent.UpdateRecursive(false);
        parentMin = Vector2f(parent.m_Rect.x, parent.m_Rect.y);
        parentSize = Vector2f(parent.m_Rect.width, parent.m_Rect.height);
    }
    // Anchors are fractions of the parent's rectangle: with x -100 and width 200, an anchor
    // minimum of 0.25 gives -50 and a maximum of 1 gives 100.
    anchorMin = Vector2f(parentMin.x + parentSize.x * m_AnchorMin.x, parentMin.y + parentSize.y * m_AnchorMin.y);
    anchorMax = Vector2f(parentMin.x + parentSize.x * m_AnchorMax.x, parentMin.y + parentSize.y * m_AnchorMax.y);
}

Vector3f RectTransform::CalculateLocalPosition()
{
    Vector2f anchorMin, anchorMax;
    GetParentAnchorCorners(anchorMin, anchorMax);
    const Vector2f pivotPoint = PivotPointInParent(anchorMin, anchorMax, m_Pivot);
    return Vector3f(pivotPoint.x + m_AnchoredPosition.x, pivotPoint.y + m_AnchoredPosition.y, GetLocalPosition().z);
}

// Unlike m_Rect, which has the pivot at its origin, this rectangle is in the parent's space. It
// stores nothing, so RestoreWorldRect can use it to see what size a new parent would give.
Rectf RectTransform::CalculateRect()
{
    Vector2f anchorMin, anchorMax;
    GetParentAnchorCorners(anchorMin, anchorMax);
    return Rectf(anchorMin.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 anchorMin.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y,
                 m_SizeDelta.x + (anchorMax.x - anchorMin.x), m_SizeDelta.y + (anchorMax.y - anchorMin.y));
}

// Recomputes this transform alone and returns which of kPositionChanged and kRectChanged apply.
// Children and messages are left to UpdateRecursive.
int RectTransform::UpdateRectTransform()
{
    int result = 0;
    const Vector3f current = GetLocalPosition();
    // One look at the parent's rectangle serves both the position and the size.
    Vector2f anchorMin, anchorMax;
    GetParentAnchorCorners(anchorMin, anchorMax);
    const Vector2f pivotPoint = PivotPointInParent(anchorMin, anchorMax, m_Pivot);
    const Vector3f position(pivotPoint.x + m_AnchoredPosition.x, pivotPoint.y + m_AnchoredPosition.y, current.z);
    if (position.x != current.x || position.y != current.y || position.z != current.z)
    {
        // The own system is left out of the notification; otherwise this write would come back as
        // a pending move and be converted into an anchored position again.
        SetLocalPositionExcluding(position, OwnSystemMask());
        QueueHierarchyOf(*this);
        result |= kPositionChanged;
    }

    // The size delta is added to the distance between the anchors: anchors 150 apart with a delta
    // of -20 give a width of 130. With equal anchors the delta is the whole size.
    const float width = m_SizeDelta.x + (anchorMax.x - anchorMin.x);
    const float height = m_SizeDelta.y + (anchorMax.y - anchorMin.y);
    // The pivot is the origin of the rectangle's own space: width 100 and pivot 0.5 give x -50.
    const Rectf rect(-m_Pivot.x * width, -m_Pivot.y * height, width, height);
    if (rect.x != m_Rect.x || rect.y != m_Rect.y || rect.width != m_Rect.width || rect.height != m_Rect.height)
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    m_RectDirty = 0;
    return result;
}

void RectTransform::UpdateRecursive(bool sendMessage)
{
    // A change of position alone ends here: children are laid out from m_Rect, which stays the
    // same, and there are no new dimensions to announce.
    if ((UpdateRectTransform() & kRectChanged) == 0)
        return;
    // Children first, so that a change reaches the deepest rect transforms before their parents
    // announce it. A receiver of the message may destroy this transform; the walk then stops.
    const int32_t instanceID = GetInstanceID();
    // The count and the child list are read anew in each round, because a message sent from a
    // child's update may have changed them.
    for (int i = 0; i < GetChildCount(); ++i)
    {
        Transform* child = GetChildrenInternal()[static_cast<size_t>(i)];
        if (child != nullptr && child->Is<RectTransform>())
            static_cast<RectTransform*>(child)->UpdateRecursive(sendMessage);
        // The lookup uses the ID saved before the loop, so no member is read from an object that
        // may be gone. An ID of 0 cannot be looked up and skips the test.
        if (instanceID != 0 && Object::IDToPointer(instanceID) != this)
            return;
    }
    if (sendMessage)
    {
        MessageData data;
        SendMessage(kOnRectTransformDimensionsChange, data);
    }
}

// --- Moves made through the Transform setters ---

void RectTransform::ApplyPendingMoves(bool throughSetter)
{
    // Callers open an UpdateDepthScope first, so a depth of 1 is the outermost call. Anything
    // deeper runs inside another update, such as SetAnchoredPosition called from the conversion
    // below, and must not start a second pass.
    if (gRectTransformUpdateDepth > 1 || GetTransformHierarchy() == nullptr)
        return;
    const uint64_t own = OwnSystemMask();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    // Tests the mask of the whole hierarchy before looking at single transforms. A zero own mask
    // also ends here.
    if ((h.changedSystems & own) == 0)
        return;

    // The topmost ancestor with a pending move: moving it moved this part of the tree too.
    int32_t top = static_cast<int32_t>(access.index);
    // Climbs while the parent is marked as well and stops below the first unmarked parent. Slot 0
    // ends the climb.
    while (top != 0 && (h.changed[h.parentIndices[top]] & own) != 0)
        top = h.parentIndices[top];

    dynamic_array<int32_t> moved(kMemTempAlloc);
    int32_t slot = top;
    // Follows the hierarchy's depth-first links: a deepCount of 3 visits `top` and the two slots
    // after it, so parents are collected before their children.
    for (int32_t remaining = h.deepCount[top]; remaining > 0; --remaining, slot = h.nextIndices[slot])
    {
        if ((h.changed[slot] & own) == 0)
            continue;
        // Cleared before any conversion runs, and for every marked slot, so that the same move is
        // not picked up twice.
        h.changed[slot] &= ~own;
        const Transform* transform = h.transforms[slot];
        if (transform != nullptr && transform->GetType() == TypeOf<RectTransform>())
            moved.push_back(transform->GetInstanceID());
    }
    // The conversions can send messages that change the tree, which is why they start only after
    // the walk over its slots has ended.
    for (int32_t id : moved)
    {
        if (RectTransform* rectTransform = FindRectTransform(id))
            rectTransform->UpdateAnchoredPositionFromLocalPosition(throughSetter);
    }
    QueueHierarchyOf(*this);
}

// The inverse of CalculateLocalPosition: with the pivot point at 25, a local x of 35 gives an
// anchored x of 10. Through the setter, a real difference also updates the layout and sends
// messages; otherwise only the field is written.
void RectTransform::UpdateAnchoredPositionFromLocalPosition(bool throughSetter)
{
    Vector3f local = GetLocalPosition();
    // Set while AwakeFromLoad recomputes the layout, when the anchors decide: the position is
    // rebuilt from them first, so the conversion below returns the stored anchored position, apart
    // from rounding.
    if (m_PositionFromAnchors != 0)
    {
        local = CalculateLocalPosition();
        SetLocalPositionExcluding(local, OwnSystemMask());
        m_PositionFromAnchors = 0;
    }
    Vector2f anchorMin, anchorMax;
    GetParentAnchorCorners(anchorMin, anchorMax);
    const Vector2f pivotPoint = PivotPointInParent(anchorMin, anchorMax, m_Pivot);
    const Vector2f anchored(local.x - pivotPoint.x, local.y - pivotPoint.y);
    if (throughSetter)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

// The batch counterpart of ApplyPendingMoves: it takes what the dispatch reports for the change
// system instead of searching one hierarchy.
void RectTransform::ProcessMovedRectTransforms()
{
    if (s_ChangeSystem < 0 || !HasTransformChangeDispatch())
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    {
        // Accesses name slots in a hierarchy, which a change to the tree can make stale. They are
        // reduced to instance IDs and released before the loop that may reach user code.
        dynamic_array<TransformAccess> moved(kMemTempAlloc);
        GetTransformChangeDispatch().GetChangedTransforms(s_ChangeSystem, moved);
        CollectInstanceIDs(moved.data(), static_cast<uint32_t>(moved.size()), ids);
    }
    for (int32_t id : ids)
    {
        RectTransform* rectTransform = FindRectTransform(id);
        if (rectTransform == nullptr)
            continue;
        rectTransform->UpdateAnchoredPositionFromLocalPosition(true);
        QueueHierarchyOf(*rectTransform);
    }
}

// --- Re-parenting with the world position kept ---

void RectTransform::SaveWorldRect()
{
    // First half of a pair: call it under the old parent, then RestoreWorldRect under the new one.
    // Pending moves are absorbed first so that the saved size and position are current.
    UpdateDepthScope depth;
    ApplyPendingMoves(true);
    const Rectf& rect = GetRect();
    m_SavedSize = Vector2f(rect.width, rect.height);
    m_SavedWorldPosition = GetPosition();
}

void RectTransform::RestoreWorldRect()
{
    UpdateDepthScope depth;
    const Rectf underNewParent = CalculateRect();
    // The anchors' share of the size depends on the parent, so the delta takes up the difference:
    // delta 100, saved width 300 and 250 under the new parent give 150, and 150 plus the anchors'
    // 150 is 300 again.
    m_SizeDelta = Vector2f(m_SizeDelta.x + (m_SavedSize.x - underNewParent.width),
                           m_SizeDelta.y + (m_SavedSize.y - underNewParent.height));
    // Has to run before GetPosition below, which must report where the present anchored position
    // puts the transform under the new parent.
    UpdateRectTransform();

    const Transform* father = GetParent();
    const Matrix4x4f worldToLocal = father != nullptr ? father->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const Vector3f offset = worldToLocal.MultiplyVector3(m_SavedWorldPosition - GetPosition());
    m_AnchoredPosition = Vector2f(m_AnchoredPosition.x + offset.x, m_AnchoredPosition.y + offset.y);
    UpdateRecursive(true);
}

void RectTransform::SetLocalPositionZ(float z)
{
    Vector3f position = GetLocalPosition();
    // Depth is not a layout value, so it is compared exactly, without the setters' tolerance.
    if (position.z == z)
        return;
    position.z = z;
    SetLocalPositionNotifying(position, 0);
    AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
}

void RectTransform::SendReapplyDrivenProperties()
{
    // Without the managed code manager there is no script side to call.
    if (GetManagerFromContext(ManagerContext::kManagedCodeManager) == nullptr)
        return;
    InvokeSendReapplyDrivenProperties(GetCachedScriptingObject());
}

// --- Stored form ---

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferLayoutVector(transfer, m_AnchorMin, "m_AnchorMin");
    TransferLayoutVector(transfer, m_AnchorMax, "m_AnchorMax");
    TransferLayoutVector(transfer, m_AnchoredPosition, "m_AnchoredPosition"); // older data: "m_Position"
    TransferLayoutVector(transfer, m_SizeDelta, "m_SizeDelta");
    TransferLayoutVector(transfer, m_Pivot, "m_Pivot");
    // Reading replaces the inputs of the rectangle, so the cached one no longer counts; writing
    // leaves it valid.
    if constexpr (TransferFunction::IsReading())
        m_RectDirty = 1;
}

IMPLEMENT_OBJECT_CLASS_FULL(RectTransform, kClassIDRectTransform, kTypeIsSealed, "UI", &InitRectTransformClass, nullptr,
                            &CleanupRectTransformClass, nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
