#pragma once
// RectTransform: the transform of interface layouts. Its x and y in the parent come from a
// rectangle anchored to the parent's rectangle: anchors (fractions of the parent's rectangle), a
// pivot (fraction of its own rectangle), an anchored position (offset of the pivot from the
// anchor point) and a size delta (size minus the distance between the anchor corners).
//
//     RectTransform* panel = gameObject->QueryComponent<RectTransform>();
//     panel->SetAnchorMin(Vector2f(0.0f, 0.0f));
//     panel->SetAnchorMax(Vector2f(1.0f, 1.0f));
//     panel->SetSizeDelta(Vector2f(-20.0f, -20.0f));   // 10 units of margin on each side
//     Rectf rect = panel->GetRect();
//
// A change of a rectangle reaches the child rect transforms, deepest first, and each announces it
// with "OnRectTransformDimensionsChange". Moves made through the ordinary Transform setters are
// folded back into the anchored position the next time a rect transform operation, the
// optional-module hook kHookProcessMovedRectTransforms or a re-parenting runs.
//
// Main thread only.
#include <cstdint>
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

// The rect transform operations in progress, nested (0 when none runs). Raised around every
// public operation; pending moves are folded in only by the outermost one, so that an update
// never re-enters itself through a pending move. Main thread only, like the operations.
extern int32_t gRectTransformUpdateDepth;

class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)

public:
    RectTransform(MemLabelId label, ObjectCreationMode mode);
    ~RectTransform() override;

    // --- Object operations ---
    // Builds the hierarchy as a transform does, then brings position and rectangle in line with
    // the layout values; modes with none of the bits 1, 4 and 8 also send
    // "OnRectTransformDimensionsChange" and notify the script side (mode 8 notifies too).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The transform's defaults plus the layout defaults; the rectangle is recomputed on next use.
    void Reset() override;
    // Sizes the rectangle after the game object's sprite when it has a sprite renderer.
    void ResetFromContext() override;
    // Removal of the component (operation 1) sends "OnRectTransformRemoved" to the subtree;
    // every deactivation notifies the script side.
    void Deactivate(DeactivateOperation operation) override;
    // After replacing a plain transform: layout defaults except the anchored position, then
    // ResetFromContext.
    void OnTransformReplaced() override;
    void SaveWorldRectForParentChange() override { SaveWorldRect(); }
    void RestoreWorldRectAfterParentChange() override { RestoreWorldRect(); }

    // --- Layout values ---
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Applies pending moves first.
    Vector2f GetAnchoredPosition();
    // The setters apply pending moves, then return false when the value equals the stored one
    // within 10 units in the last place per component (components of different sign only when
    // exactly equal); otherwise they store it, update this rect transform and its child rect
    // transforms with "OnRectTransformDimensionsChange", and return true.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    // Stores the anchored position alone, with no update and no message: for the game object's
    // code that turns a replaced or merged transform's local position into this layout value.
    void SetAnchoredPositionWithoutUpdate(const Vector2f& value) { m_AnchoredPosition = value; }

    // The rectangle in this transform's own space: (−pivot.x · width, −pivot.y · height, width,
    // height). Applies pending moves and updates first when dirty.
    const Rectf& GetRect();
    // The stored rectangle without any update (tests, diagnostics).
    const Rectf& GetRectNoUpdate() const { return m_Rect; }
    bool IsRectDirty() const { return m_RectDirty != 0; }

    // --- Layout ---
    // The two anchor corners in the parent's space; a parent that is not a rect transform counts
    // as a rectangle of zero size at the origin.
    void GetParentAnchorCorners(Vector2f& anchorMin, Vector2f& anchorMax);
    // x and y from the anchors, z from the current local position.
    Vector3f CalculateLocalPosition();
    // Rectangle origin and size in the parent's space.
    Rectf CalculateRect();
    enum UpdateResult
    {
        kPositionChanged = 1,
        kRectChanged = 2,
    };
    // Brings local position and rectangle in line with the layout values; UpdateResult bits.
    int UpdateRectTransform();
    // The update above, continued into the child rect transforms when the rectangle changed;
    // with sendMessage each changed one hears "OnRectTransformDimensionsChange" after its
    // children.
    void UpdateRecursive(bool sendMessage);

    // --- Moves made through the Transform setters ---
    // Turns the pending moves of this part of the tree into anchored positions (nothing inside
    // another rect transform operation).
    void ApplyPendingMoves(bool throughSetter);
    // Recomputes the anchored position from the local position; through the setter the change
    // reaches the children and is announced.
    void UpdateAnchoredPositionFromLocalPosition(bool throughSetter);
    // Collects every moved rect transform from the change dispatch and folds its move in.
    static void ProcessMovedRectTransforms();

    // --- Re-parenting with the world position kept ---
    void SaveWorldRect();
    void RestoreWorldRect();

    // The local position's z, with a full update when it changed.
    void SetLocalPositionZ(float z);

    // Tells the script side to reapply the properties that drive this rect transform (nothing
    // while no managed code manager exists).
    void SendReapplyDrivenProperties();

    // The change-dispatch bit of "gRectTransformGlobalTChangeSystem" (-1 before registration).
    static int32_t GetChangeSystem();
    // The hierarchy-change slot of "gRectTransformParentHierarchyChangeSystem" (-1 before).
    static int32_t GetParentHierarchyChangeSystem();

private:
    void SetLayoutDefaults(bool keepAnchoredPosition);
    bool SetLayoutValue(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_PositionFromAnchors;
    uint8_t m_RectDirty;

    // What SaveWorldRect keeps for RestoreWorldRect.
    Vector2f m_SavedSize;
    Vector3f m_SavedWorldPosition;
};
