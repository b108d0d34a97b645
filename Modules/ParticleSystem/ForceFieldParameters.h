#pragma once
// The settings of one force field, kept in a shared, reference-counted record: the field holds
// one reference and every frame entry that sampled it one more, so a running update reads a
// stable snapshot while the field changes its settings. Writers first make the record theirs
// with MakeUnique (copy on write). The record also caches the texels of the field's vector-field
// texture, rebuilt when the texture reference changes.
//
//   params = ForceFieldParameters::MakeUnique(params);   // before any change
//   params->endRange = 4.0f;
#include <atomic>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"

enum ForceFieldShape : int32_t
{
    kForceFieldShapeSphere = 0,
    kForceFieldShapeHemisphere = 1,
    kForceFieldShapeCylinder = 2,
    kForceFieldShapeBox = 3,
};

struct ForceFieldParameters
{
    // A new record with one reference, under label.
    static ForceFieldParameters* Create(MemLabelId label);
    explicit ForceFieldParameters(MemLabelId label);
    // Copies everything; the copy has one reference.
    ForceFieldParameters(const ForceFieldParameters& other);
    ForceFieldParameters& operator=(const ForceFieldParameters&) = delete;

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last destroys the record.
    static void Release(ForceFieldParameters* record);
    // The record itself when held once; otherwise a copy with one reference, after dropping one
    // reference of the old record.
    static ForceFieldParameters* MakeUnique(ForceFieldParameters* record);
    int GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // When the vector-field reference changed since the cache was built: makes *record unique,
    // empties the cache and fills it from the texture the reference resolves to (a volume
    // texture; anything else leaves the cache empty with sizes 0).
    static void RefreshVectorFieldCache(ForceFieldParameters*& record);

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    int32_t shape = kForceFieldShapeSphere;
    float startRange = 0.0f;
    float endRange = 1.0f;
    float length = 1.0f;        // of a cylinder, along the field's y axis
    float gravityFocus = 0.0f;  // where between start and end range gravity changes sign
    float rotationRandomness[2] = {0.0f, 0.0f}; // widths of the tilts about x and z, in turns
    MinMaxCurve directionX;
    MinMaxCurve directionY;
    MinMaxCurve directionZ;
    MinMaxCurve gravity;
    MinMaxCurve rotationSpeed;
    MinMaxCurve rotationAttraction;
    MinMaxCurve drag;
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    int32_t vectorFieldId = 0; // instance ID of a volume texture
    MinMaxCurve vectorFieldSpeed;
    MinMaxCurve vectorFieldAttraction;
    int32_t cachedVectorFieldId = 0;
    dynamic_array<ColorRGBAf> vectorFieldColors; // x fastest, then y, then z
    int32_t vectorFieldWidth = 0;
    int32_t vectorFieldHeight = 0;
    int32_t vectorFieldDepth = 0;
};
