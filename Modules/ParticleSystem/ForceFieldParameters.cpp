/*
 * Manages the lifetime of a shared force field record and fills its texel cache. MakeUnique swaps
 * a shared record for a private copy made by the copy constructor, and Release destroys a record
 * once its last reference goes. RefreshVectorFieldCache goes through MakeUnique before it writes,
 * so other holders keep the texels they had. Callers must keep the pointer they get back, because
 * their reference to the old record may have been given up.
 */
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Textures/Texture3D.h"

ForceFieldParameters* ForceFieldParameters::Create(MemLabelId label)
{
    return TEVRA_NEW_ALIGNED(ForceFieldParameters, label, 8)(label);
}

// The curves take MinMaxCurve's float constructor, which puts them under kMemParticles, while the
// texel array uses recordLabel.
ForceFieldParameters::ForceFieldParameters(MemLabelId recordLabel)
    : label(recordLabel), directionX(0.0f), directionY(0.0f), directionZ(0.0f), gravity(0.0f), rotationSpeed(0.0f),
      rotationAttraction(0.0f), drag(0.0f), vectorFieldSpeed(1.0f), vectorFieldAttraction(0.0f),
      vectorFieldColors(recordLabel)
{
}

// The count starts at 1 instead of being copied. A field added to the struct must be added here as
// well, or copies would not carry its value.
ForceFieldParameters::ForceFieldParameters(const ForceFieldParameters& other)
    : label(other.label), refCount(1), shape(other.shape), startRange(other.startRange), endRange(other.endRange),
      length(other.length), gravityFocus(other.gravityFocus),
      rotationRandomness{other.rotationRandomness[0], other.rotationRandomness[1]}, directionX(other.directionX),
      directionY(other.directionY), directionZ(other.directionZ), gravity(other.gravity),
      rotationSpeed(other.rotationSpeed), rotationAttraction(other.rotationAttraction), drag(other.drag),
      multiplyDragByParticleSize(other.multiplyDragByParticleSize),
      multiplyDragByParticleVelocity(other.multiplyDragByParticleVelocity), vectorFieldId(other.vectorFieldId),
      vectorFieldSpeed(other.vectorFieldSpeed), vectorFieldAttraction(other.vectorFieldAttraction),
      cachedVectorFieldId(other.cachedVectorFieldId), vectorFieldColors(other.vectorFieldColors.get_memory_label()),
      vectorFieldWidth(other.vectorFieldWidth), vectorFieldHeight(other.vectorFieldHeight),
      vectorFieldDepth(other.vectorFieldDepth)
{
    vectorFieldColors.reserve(other.vectorFieldColors.size());
    vectorFieldColors.assign(other.vectorFieldColors.begin(), other.vectorFieldColors.end());
}

void ForceFieldParameters::Release(ForceFieldParameters* record)
{
    if (record == nullptr)
        return;
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes the other holders' earlier accesses happen before the delete.
    if (record->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives inside the record, so it is copied out before the record is destroyed.
        const MemLabelId label = record->label;
        TEVRA_DELETE(record, label);
    }
}

ForceFieldParameters* ForceFieldParameters::MakeUnique(ForceFieldParameters* record)
{
    if (record == nullptr || record->GetRefCount() == 1)
        return record;
    // The copy is made while this reference is still held; after an early Release another holder
    // could destroy the source. From a count of 3, the copy gets 1 and the old record keeps 2.
    ForceFieldParameters* copy = TEVRA_NEW_ALIGNED(ForceFieldParameters, record->label, 8)(*record);
    Release(record);
    return copy;
}

void ForceFieldParameters::RefreshVectorFieldCache(ForceFieldParameters*& record)
{
    if (record == nullptr || record->cachedVectorFieldId == record->vectorFieldId)
        return;
    record = MakeUnique(record);
    ForceFieldParameters& p = *record;
    // Noted before the lookup, so an ID that gives no volume texture is not tried again until the
    // reference changes.
    p.cachedVectorFieldId = p.vectorFieldId;
    p.vectorFieldColors.clear();
    p.vectorFieldWidth = p.vectorFieldHeight = p.vectorFieldDepth = 0;
    Object* object = PPtr<Object>::FromInstanceID(p.vectorFieldId);
    if (object == nullptr || !object->Is<Texture3D>())
        return;
    const Texture3D* texture = static_cast<const Texture3D*>(object);
    const int w = texture->GetDataWidth(), h = texture->GetDataHeight(), d = texture->GetDataDepth();
    if (w <= 0 || h <= 0 || d <= 0)
        return;
    // The cast comes first so that the product is computed in size_t: 2048 x 2048 x 2048 would not
    // fit an int.
    p.vectorFieldColors.resize_uninitialized(static_cast<size_t>(w) * h * d);
    if (!texture->GetPixels(p.vectorFieldColors.data(), 0))
    {
        // The texture reported why; no field is better than stale or undefined texels.
        p.vectorFieldColors.clear();
        return;
    }
    // The sizes are set last, so they are nonzero only when the texels were filled.
    p.vectorFieldWidth = w;
    p.vectorFieldHeight = h;
    p.vectorFieldDepth = d;
}
