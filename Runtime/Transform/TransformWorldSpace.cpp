// World-space queries and setters of transforms: every read of where a transform is in the world
// and every write of its position, rotation or scale. They work on the live TRS records of the
// transform's hierarchy by walking parent indices up to slot 0, and every setter leaves change
// bits for the systems registered with the change dispatch.
#include "Runtime/Transform/TransformWorldSpace.h"
#include <cmath>
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpaceKernels.h"

using namespace TransformKernels;

namespace
{
// Columns 0..2 of a 3x3 block and a translation column.
struct Affine
{
    // A point maps to c0·x + c1·y + c2·z + c3. A direction leaves out c3.
    __m128 c0, c1, c2, c3;

    __m128 Direction(__m128 v) const
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, SplatX(v)), _mm_mul_ps(c1, SplatY(v))), _mm_mul_ps(c2, SplatZ(v)));
    }
    __m128 Point(__m128 v) const { return _mm_add_ps(Direction(v), c3); }
    // this · other
    Affine Then(const Affine& other) const
    {
        // The result applies other first and then this. The axes of other are mapped as directions
        // and its translation as a point, so this translation is added exactly once.
        return Affine{Direction(other.c0), Direction(other.c1), Direction(other.c2), Point(other.c3)};
    }

    void Store(Matrix4x4f& m) const
    {
        // Columns are stored one after another, so the translation lands in elements 12 to 14. The
        // bottom right element is set last, because the store of the fourth column also writes it.
        _mm_storeu_ps(m.m_Data + 0, ClearW(c0));
        _mm_storeu_ps(m.m_Data + 4, ClearW(c1));
        _mm_storeu_ps(m.m_Data + 8, ClearW(c2));
        _mm_storeu_ps(m.m_Data + 12, ClearW(c3));
        m.m_Data[15] = 1.0f;
    }
};

// L(x) = diag(inv(c))·M(q)ᵀ·translate(−p).
Affine LevelWorldToLocal(const TransformTRS& trs)
{
    Affine level;
    // Transposing a rotation inverts it. The multiplication by the inverse scale then works per
    // component, which scales the rows of the result, as the diagonal matrix on the left requires.
    RotationColumns(Rotation(trs), level.c0, level.c1, level.c2);
    Transpose3(level.c0, level.c1, level.c2);
    const __m128 inverseScale = SafeReciprocal(Scale(trs));
    level.c0 = _mm_mul_ps(level.c0, inverseScale);
    level.c1 = _mm_mul_ps(level.c1, inverseScale);
    level.c2 = _mm_mul_ps(level.c2, inverseScale);
    // The translation is chosen so that the record's own position maps to zero. With position (2,
    // 0, 0), no rotation and scale 2 it is (-1, 0, 0), and the point (4, 0, 0) maps to 2 - 1 = 1
    // on x. It needs the finished columns, so it comes last.
    level.c3 = _mm_sub_ps(_mm_setzero_ps(), level.Direction(Position(trs)));
    return level;
}

void StoreColumns3(Matrix3x3f& m, __m128 c0, __m128 c1, __m128 c2)
{
    // The target holds nine packed floats. Storing four lanes straight at its third column,
    // elements 6 to 9, would write past the end, so the columns go through a wider buffer.
    alignas(16) float f[12];
    _mm_store_ps(f + 0, c0);
    _mm_store_ps(f + 4, c1);
    _mm_store_ps(f + 8, c2);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m_Data[c * 3 + r] = f[c * 4 + r];
}

// Needs a hierarchy that is not null; setters check this before they write, and reads go through
// SlotOrDefault.
inline TransformTRS& SlotOf(const TransformAccess& access)
{
    return access.hierarchy->localTransforms[access.index];
}

// A transform whose tree could not get its storage reads as an unmoved root and ignores
// writes; GetTransformAccess has logged why.
const TransformTRS kNoStorage = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
inline const TransformTRS& SlotOrDefault(const TransformAccess& access)
{
    return access.hierarchy != nullptr ? SlotOf(access) : kNoStorage;
}

inline bool SameVector(const float* stored, const Vector3f& v)
{
    // The fourth float is not compared. A NaN differs from everything, itself included, so writing
    // one always counts as a change, while 0 and -0 count as equal.
    return stored[0] == v.x && stored[1] == v.y && stored[2] == v.z;
}

inline bool SameRotation(const float* stored, const Quaternionf& q)
{
    // The comparison is by component, not by meaning: q and -q turn the same way but count as
    // different.
    return stored[0] == q.x && stored[1] == q.y && stored[2] == q.z && stored[3] == q.w;
}

inline void StoreVector(float* stored, const Vector3f& v)
{
    stored[0] = v.x;
    stored[1] = v.y;
    stored[2] = v.z;
    // The record is loaded four lanes at a time, so the fourth float is kept at a known value.
    stored[3] = 0.0f;
}

inline void StoreRotation(float* stored, const Quaternionf& q)
{
    stored[0] = q.x;
    stored[1] = q.y;
    stored[2] = q.z;
    stored[3] = q.w;
}

inline void Queue(TransformHierarchy& hierarchy)
{
    GetTransformChangeDispatch().QueueHierarchyIfChanged(hierarchy);
}

// Stores the local position when it differs (x, y and z by float equality); true when stored.
bool WriteLocalPosition(const TransformAccess& access, const Vector3f& position)
{
    TransformTRS& trs = SlotOf(access);
    if (SameVector(trs.position, position))
        return false;
    StoreVector(trs.position, position);
    return true;
}

// Stores the normalised rotation when it differs in any of its four components.
bool WriteLocalRotation(const TransformAccess& access, const Quaternionf& rotation)
{
    // Normalising comes before the comparison. Writing (0, 0, 0, 2) over a stored identity
    // therefore compares as (0, 0, 0, 1) and is not a change.
    const Quaternionf normalized = NormalizeTransformRotation(rotation);
    TransformTRS& trs = SlotOf(access);
    if (SameRotation(trs.rotation, normalized))
        return false;
    StoreRotation(trs.rotation, normalized);
    return true;
}

// Stores the scale when it differs, with its scale kind.
bool WriteLocalScale(const TransformAccess& access, const Vector3f& scale)
{
    TransformTRS& trs = SlotOf(access);
    if (SameVector(trs.scale, scale))
        return false;
    StoreVector(trs.scale, scale);
    // The scale kind is derived from the scale and must be stored together with it, or the two
    // would disagree.
    access.hierarchy->scaleKinds[access.index] = CalculateTransformScaleKind(scale.x, scale.y, scale.z);
    return true;
}

void MarkPosition(const TransformAccess& access, uint64_t extraSystems, uint64_t excludedSystems)
{
    TransformHierarchy& h = *access.hierarchy;
    // Moving a transform changes its own local value and the world position of its whole subtree.
    // Local-only systems are therefore marked on the slot alone. The exclusion is applied last and
    // so also removes systems named as extra.
    MarkTransformChanged(h, static_cast<int32_t>(access.index),
                         (h.localOnlySystems | h.positionSystems | extraSystems) & ~excludedSystems,
                         (h.positionSystems | extraSystems) & ~excludedSystems);
}

void MarkRotation(const TransformAccess& access, uint64_t extraSystems)
{
    TransformHierarchy& h = *access.hierarchy;
    // Turning a transform does not move it, so its own slot gets no position bits. Its descendants
    // swing around it and get both position and rotation bits.
    MarkTransformChanged(h, static_cast<int32_t>(access.index), h.localOnlySystems | h.rotationSystems | extraSystems,
                         h.positionSystems | h.rotationSystems | extraSystems);
}

void MarkScale(const TransformAccess& access, uint64_t extraSystems)
{
    TransformHierarchy& h = *access.hierarchy;
    // Scale stretches the offsets of the descendants, and it also enters their world rotation
    // through Flip. They get position, rotation and scale bits, while the slot itself gets only
    // local-only, scale and extra ones.
    MarkTransformChanged(h, static_cast<int32_t>(access.index), h.localOnlySystems | h.scaleSystems | extraSystems,
                         h.positionSystems | h.rotationSystems | h.scaleSystems | extraSystems);
}
} // namespace

// --- By slot ---

Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    // A transform's own rotation and scale do not affect its position, so the walk starts from its
    // bare local position.
    __m128 v = Position(trs[slot]);
    // The step to the parent comes before the work, so slot 0 is still applied and its parent
    // index is never read. With local x 1 under an unrotated root at x 5 with scale 2, the result
    // is 1 · 2 + 5 = 7.
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        v = _mm_add_ps(Position(trs[s]), Rotate(Rotation(trs[s]), _mm_mul_ps(v, Scale(trs[s]))));
    }
    return ToVector3(v);
}

Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    __m128 r = Rotation(trs[slot]);
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        // Parent rotations multiply from the left. The ancestor's scale has to be applied to the
        // child's rotation first, before the ancestor's own rotation, just as it is for positions.
        r = Multiply(Rotation(trs[s]), Flip(r, Scale(trs[s])));
    }
    return ToQuaternion(r);
}

void CalculateWorldPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position,
                                       Quaternionf& rotation)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    __m128 v = Position(trs[slot]);
    __m128 r = Rotation(trs[slot]);
    // Gives the same results as the two separate calculations, but visits each ancestor only once.
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        const __m128 q = Rotation(trs[s]);
        const __m128 c = Scale(trs[s]);
        v = _mm_add_ps(Position(trs[s]), Rotate(q, _mm_mul_ps(v, c)));
        r = Multiply(q, Flip(r, c));
    }
    position = ToVector3(v);
    rotation = ToQuaternion(r);
}

void CalculateWorldRotationAndScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix3x3f& result)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    // Two products are built side by side: r holds the world rotation alone, and the columns hold
    // rotation and scale together.
    __m128 r = Rotation(trs[slot]);
    Affine a;
    RotationScaleColumns(trs[slot], a.c0, a.c1, a.c2);
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        r = Multiply(Rotation(trs[s]), Flip(r, Scale(trs[s])));
        Affine level;
        RotationScaleColumns(trs[s], level.c0, level.c1, level.c2);
        // Only directions are needed here, so the translation column of either block is neither
        // set nor read.
        a.c0 = level.Direction(a.c0);
        a.c1 = level.Direction(a.c1);
        a.c2 = level.Direction(a.c2);
    }
    Affine inverseRotation;
    // Multiplying by the inverse of the world rotation leaves the scale, plus any skew. For an
    // unrotated chain with scales 2 and 3 the diagonal is 6. The transpose serves as the inverse
    // because these columns hold rotation without scale.
    RotationColumns(r, inverseRotation.c0, inverseRotation.c1, inverseRotation.c2);
    Transpose3(inverseRotation.c0, inverseRotation.c1, inverseRotation.c2);
    StoreColumns3(result, inverseRotation.Direction(a.c0), inverseRotation.Direction(a.c1),
                  inverseRotation.Direction(a.c2));
}

void CalculateLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    Affine m;
    RotationScaleColumns(trs[slot], m.c0, m.c1, m.c2);
    m.c3 = Position(trs[slot]);
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        Affine level;
        RotationScaleColumns(trs[s], level.c0, level.c1, level.c2);
        level.c3 = Position(trs[s]);
        // The ancestor goes on the left, because it acts after everything below it.
        m = level.Then(m);
    }
    m.Store(result);
}

void CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    Affine m = LevelWorldToLocal(trs[slot]);
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        // The inverse of a product reverses its order, so here each ancestor goes on the right.
        // The root's inverse thus acts first on a world point, and the slot's own acts last.
        m = m.Then(LevelWorldToLocal(trs[s]));
    }
    m.Store(result);
}

void CalculateLocalToWorldMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result)
{
    Vector3f position;
    Quaternionf rotation;
    // Scale is left out of the axes only. The position still contains the effect of the ancestors'
    // scales, so the origin matches that of the full matrix.
    CalculateWorldPositionAndRotation(hierarchy, slot, position, rotation);
    Affine m;
    RotationColumns(Load(rotation), m.c0, m.c1, m.c2);
    m.c3 = Load(position);
    m.Store(result);
}

void CalculateWorldToLocalMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result)
{
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPositionAndRotation(hierarchy, slot, position, rotation);
    Affine m;
    RotationColumns(Load(rotation), m.c0, m.c1, m.c2);
    Transpose3(m.c0, m.c1, m.c2);
    // For a rotation R and a position p the inverse is the transpose of R with translation -Rᵀp.
    // The transpose must be done first, since Direction uses the new columns.
    m.c3 = _mm_sub_ps(_mm_setzero_ps(), m.Direction(Load(position)));
    m.Store(result);
}

Vector3f TransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    __m128 v = Load(point);
    // Unlike the world position walk, this one applies the slot's own record too, since the point
    // is given in its local space. The exit test sits after the work so that slot 0 is included.
    // The point (0, 0, 0) gives the transform's world position.
    for (int32_t s = slot;; s = hierarchy.parentIndices[s])
    {
        v = _mm_add_ps(Position(trs[s]), Rotate(Rotation(trs[s]), _mm_mul_ps(v, Scale(trs[s]))));
        if (s == 0)
            break;
    }
    return ToVector3(v);
}

Vector3f TransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    // Positions play no part, and the slot's own scale is not used. Ancestor scales enter only
    // through FlipByNegativeScale.
    __m128 d = Rotate(Rotation(trs[slot]), Load(direction));
    for (int32_t s = slot; s != 0;)
    {
        s = hierarchy.parentIndices[s];
        d = Rotate(Rotation(trs[s]), FlipByNegativeScale(d, Scale(trs[s])));
    }
    return ToVector3(d);
}

Vector3f InverseTransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t slot,
                                              const Vector3f& direction)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    const SlotChain chain(hierarchy, slot);
    __m128 d = Load(direction);
    // The levels are undone from the root down to the slot, the reverse of the forward walk.
    // Within a level the order is reversed as well: the rotation is undone first, then the flip.
    for (int32_t i = chain.Count() - 1; i > 0; --i)
    {
        const TransformTRS& level = trs[chain[i]];
        d = FlipByNegativeScale(Rotate(Conjugate(Rotation(level)), d), Scale(level));
    }
    // The slot's own level has only a rotation to undo, matching the first step of
    // TransformDirectionInHierarchy.
    d = Rotate(Conjugate(Rotation(trs[slot])), d);
    return ToVector3(d);
}

Vector3f TransformHierarchy::InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot,
                                                   const Vector3f& point)
{
    // The slot's own level is undone too, so the result is in the space of that slot. To get a
    // local position, pass the parent's slot, as SetPosition does.
    const SlotChain chain(hierarchy, slot);
    __m128 v = Load(point);
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
        v = InversePointLevel(hierarchy.localTransforms[chain[i]], v);
    return ToVector3(v);
}

Quaternionf TransformAccess::InverseTransformRotationByParents(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                               const Quaternionf& rotation)
{
    // The chain starts at the parent, whose level is undone as well. The result is therefore a
    // local rotation for a child of parentSlot.
    const SlotChain chain(hierarchy, parentSlot);
    __m128 r = Load(rotation);
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
        r = InverseRotationLevel(hierarchy.localTransforms[chain[i]], r);
    return ToQuaternion(r);
}

Quaternionf NormalizeTransformRotation(const Quaternionf& rotation)
{
    return ToQuaternion(NormalizeRotation(Load(rotation)));
}

void MarkTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint64_t selfSystems, uint64_t subtreeSystems)
{
    // A slot records only bits it has an interest in: with interest 0110 and systems 0011, only
    // 0010 is marked. Bits are added to those already pending and never cleared here.
    uint64_t marked = hierarchy.interest[slot] & selfSystems;
    hierarchy.changed[slot] |= marked;
    if (subtreeSystems != 0)
    {
        int32_t s = slot;
        // deepCount includes the slot itself, so a leaf has 1 and the loop does not run. The walk
        // relies on nextIndices listing a subtree without gaps right after its top slot.
        for (int32_t remaining = hierarchy.deepCount[slot] - 1; remaining > 0; --remaining)
        {
            s = hierarchy.nextIndices[s];
            const uint64_t bits = hierarchy.interest[s] & subtreeSystems;
            hierarchy.changed[s] |= bits;
            marked |= bits;
        }
    }
    // Holds the union of the marks for the whole hierarchy, so it must be updated whenever slots
    // are marked.
    hierarchy.changedSystems |= marked;
}

// --- Transform: live local values ---

Vector3f Transform::GetLocalPosition() const
{
    // Without storage this refers to the constant default record, so it must stay read-only.
    const TransformTRS& trs = SlotOrDefault(GetTransformAccess());
    return Vector3f(trs.position[0], trs.position[1], trs.position[2]);
}

Quaternionf Transform::GetLocalRotation() const
{
    const TransformTRS& trs = SlotOrDefault(GetTransformAccess());
    return Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
}

Vector3f Transform::GetLocalScale() const
{
    const TransformTRS& trs = SlotOrDefault(GetTransformAccess());
    return Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]);
}

// --- Transform: world-space queries ---

Vector3f Transform::GetPosition() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return CalculateWorldPosition(*access.hierarchy, static_cast<int32_t>(access.index));
}

Quaternionf Transform::GetRotation() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Quaternionf::identity();
    return CalculateWorldRotation(*access.hierarchy, static_cast<int32_t>(access.index));
}

// Both outputs are set in every case. The returned access lets the caller go on with the same
// slot, and its null hierarchy tells that the values are defaults.
TransformAccess Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        position = Vector3f(0.0f, 0.0f, 0.0f);
        rotation = Quaternionf::identity();
        return access;
    }
    CalculateWorldPositionAndRotation(*access.hierarchy, static_cast<int32_t>(access.index), position, rotation);
    return access;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Matrix3x3f::identity;
    Matrix3x3f result;
    CalculateWorldRotationAndScale(*access.hierarchy, static_cast<int32_t>(access.index), result);
    return result;
}

// Takes the diagonal and drops the rest. Where a rotated child sits under an unevenly scaled
// parent, the skew is in the dropped elements, so three numbers cannot describe the result fully.
Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldRotationAndScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f result;
    GetLocalToWorldMatrix(result);
    return result;
}

TransformAccess Transform::GetLocalToWorldMatrix(Matrix4x4f& matrix) const
{
    const TransformAccess access = GetTransformAccess();
    // The matrix is written on this path too, so the overload above can return it without looking
    // at the access.
    if (access.hierarchy == nullptr)
    {
        matrix = Matrix4x4f::identity;
        return access;
    }
    CalculateLocalToWorldMatrix(*access.hierarchy, static_cast<int32_t>(access.index), matrix);
    return access;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Matrix4x4f::identity;
    Matrix4x4f result;
    CalculateWorldToLocalMatrix(*access.hierarchy, static_cast<int32_t>(access.index), result);
    return result;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Matrix4x4f::identity;
    Matrix4x4f result;
    CalculateLocalToWorldMatrixNoScale(*access.hierarchy, static_cast<int32_t>(access.index), result);
    return result;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return Matrix4x4f::identity;
    Matrix4x4f result;
    CalculateWorldToLocalMatrixNoScale(*access.hierarchy, static_cast<int32_t>(access.index), result);
    return result;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformAccess access = GetTransformAccess();
    // Returning the input matches a transform with zero position, no rotation and scale 1, the
    // same default that the getters report.
    if (access.hierarchy == nullptr)
        return point;
    return TransformPointInHierarchy(*access.hierarchy, static_cast<int32_t>(access.index), point);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return point;
    return TransformHierarchy::InverseTransformPoint(*access.hierarchy, static_cast<int32_t>(access.index), point);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return direction;
    return TransformDirectionInHierarchy(*access.hierarchy, static_cast<int32_t>(access.index), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return direction;
    return InverseTransformDirectionInHierarchy(*access.hierarchy, static_cast<int32_t>(access.index), direction);
}

// --- Transform: setters ---

bool SetLocalPositionUnqueued(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position)
{
    // The caller supplies a valid slot and, after its writes, has to queue the hierarchy itself,
    // since only the change bits are set here. The result tells whether there is anything to
    // queue.
    const TransformAccess access{&hierarchy, static_cast<uint32_t>(slot)};
    if (!WriteLocalPosition(access, position))
        return false;
    MarkPosition(access, 0, 0);
    return true;
}

bool SetLocalRotationUnqueued(TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation)
{
    const TransformAccess access{&hierarchy, static_cast<uint32_t>(slot)};
    if (!WriteLocalRotation(access, rotation))
        return false;
    MarkRotation(access, 0);
    return true;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // Storing an equal value stops here, so no system is told of a change that did not happen.
    if (!WriteLocalPosition(access, position))
        return;
    MarkPosition(access, 0, 0);
    Queue(*access.hierarchy);
}

void Transform::SetPosition(const Vector3f& position)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const TransformHierarchy& h = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // The root has no parent space, so its world position is its local one. Elsewhere the parent's
    // chain is undone: under an unrotated parent at x 5 with scale 2, world x 7 becomes local x 1.
    const Vector3f local =
        slot != 0 ? TransformHierarchy::InverseTransformPoint(h, h.parentIndices[slot], position) : position;
    if (!WriteLocalPosition(access, local))
        return;
    MarkPosition(access, 0, 0);
    Queue(*access.hierarchy);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (!WriteLocalRotation(access, rotation))
        return;
    MarkRotation(access, 0);
    Queue(*access.hierarchy);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const TransformHierarchy& h = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // The parent's rotations are undone before storing, and WriteLocalRotation normalises the
    // result, so the input need not have unit length.
    const Quaternionf local =
        slot != 0 ? TransformAccess::InverseTransformRotationByParents(h, h.parentIndices[slot], rotation) : rotation;
    if (!WriteLocalRotation(access, local))
        return;
    MarkRotation(access, 0);
    Queue(*access.hierarchy);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (!WriteLocalScale(access, scale))
        return;
    MarkScale(access, 0);
    Queue(*access.hierarchy);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& h = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    // Position and rotation are converted in place and together, from the same parent chain.
    if (slot != 0)
        TransformAccess::WorldToParentSpace(h, h.parentIndices[slot], localPosition, localRotation);
    // Both writes have to run, so they are separate statements; joining the calls with || would
    // skip the rotation whenever the position changed.
    const bool positionChanged = WriteLocalPosition(access, localPosition);
    const bool rotationChanged = WriteLocalRotation(access, localRotation);
    if (!positionChanged && !rotationChanged)
        return;
    // The masks are those of MarkPosition and MarkRotation combined, so one walk over the subtree
    // is enough. A change of rotation alone gives position bits to the descendants but not to the
    // slot itself.
    uint64_t self = h.localOnlySystems;
    uint64_t rest = 0;
    if (positionChanged)
    {
        self |= h.positionSystems;
        rest |= h.positionSystems;
    }
    if (rotationChanged)
    {
        self |= h.rotationSystems;
        rest |= h.positionSystems | h.rotationSystems;
    }
    MarkTransformChanged(h, slot, self, rest);
    Queue(h);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset)
{
    // Places the transform so that the point at localOffset lands on target. With the transform at
    // (1, 0, 0), the offset point at (1, 2, 0) and the target (5, 5, 0), the new position is (5,
    // 3, 0), which puts the offset point at (5, 5, 0). Both world points must be read before the
    // position is set.
    const Vector3f offsetInWorld = TransformPoint(localOffset);
    const Vector3f position = GetPosition();
    SetPosition(target - offsetInWorld + position);
}

void Transform::LookAt(const Vector3f& target, const Vector3f& worldUp)
{
    const Vector3f forward = target - GetPosition();
    Quaternionf rotation;
    // If no rotation can be built from forward and up, the code below tries again without the up
    // vector.
    if (LookRotationToQuaternion(forward, worldUp, rotation))
    {
        SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    // Written as a negated test, it also stops on a NaN length.
    if (!(length > 0.00001f))
        return;
    Matrix3x3f m;
    // Turns the local z axis onto the unit direction to the target; the roll around that direction
    // is then not controlled by worldUp.
    FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), forward / length, m);
    SetRotation(MatrixToQuaternion(m));
}

void Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // Excluded systems get no bits from this write, on the slot or below it. Bits they already had
    // stay set, and the hierarchy is not queued here.
    if (WriteLocalPosition(access, position))
        MarkPosition(access, 0, excludedSystems);
}

void Transform::SetLocalPositionNotifying(const Vector3f& position, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // The extra systems are added for the slot and its whole subtree, but a slot still records
    // them only if its interest includes them. Queuing is not done here.
    if (WriteLocalPosition(access, position))
        MarkPosition(access, extraSystems, 0);
}

void Transform::SetLocalRotationNotifying(const Quaternionf& rotation, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // An equal rotation marks nothing, so the extra systems hear only of real changes.
    if (WriteLocalRotation(access, rotation))
        MarkRotation(access, extraSystems);
}

void Transform::SetLocalScaleNotifying(const Vector3f& scale, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // As with the other notifying setters, this leaves change bits without queuing the hierarchy.
    if (WriteLocalScale(access, scale))
        MarkScale(access, extraSystems);
}
