#pragma once
// The curve records of an animation clip. Each names what it drives by a transform path below
// the animated object ("Body/Turret", "" for the object itself); float and object-reference
// curves also name the component class and the attribute. The binder caches the hash of a
// record's binding key in `hash` (0 until computed; never stored, copied with the record).
// New records: empty strings, no class, no script, no keys, pre- and post-infinity clamp (2),
// rotation order 4.
//
// Rotation curves (`QuaternionCurve`) live with their compressed form in the mesh library.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Math/AnimationCurve.h"

class ScriptAsset;
struct TypeRecord;

struct Vector3Curve
{
    Vector3Curve() {}
    core::string path;
    AnimationCurveVec3 curve;
    uint32_t hash = 0;
};

struct FloatCurve
{
    FloatCurve() {}
    core::string path;
    core::string attribute;
    // The component class that owns the property; null for none (stored as class ID -1).
    const TypeRecord* type = nullptr;
    // The script class of a script property.
    PPtr<ScriptAsset> script;
    AnimationCurve curve;
    uint32_t hash = 0;
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;
};

struct PPtrCurve
{
    PPtrCurve() {}
    core::string path;
    core::string attribute;
    const TypeRecord* type = nullptr;
    PPtr<ScriptAsset> script;
    // In time order.
    dynamic_array<PPtrKeyframe> curve;
    uint32_t hash = 0;
};
