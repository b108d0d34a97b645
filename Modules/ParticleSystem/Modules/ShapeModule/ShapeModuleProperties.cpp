/*
 * Binds a fixed list of dotted property names to fields of a ShapeModule, so that they can be read
 * and written by index as plain floats. One table holds the name, the storage kind and a function
 * giving the field's address; the accessors find an entry through PropertyAt and cast that address
 * according to the kind. An index outside the table yields a neutral result. A write is followed
 * by clamping the whole module and rebuilding its three speed curves, so it may also change fields
 * other than the one named.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModuleProperties.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"

namespace
{
enum class ShapeValueKind : unsigned char
{
    kFloat,
    kInt,
    kBool
};

struct ShapeProperty
{
    const char* name;
    ShapeValueKind kind;
    // Returns an untyped address inside the given module; it may only be cast to the type that
    // kind stands for.
    void* (*field)(ShapeModule&);
};

// The kind is not checked against the field's type: kFloat on an int32_t field would compile and
// reinterpret its bits. The lambda captures nothing, which lets it convert to the plain function
// pointer in the table.
#define SHAPE_PROPERTY(Name, Kind, Field) \
    ShapeProperty{"ShapeModule." Name, ShapeValueKind::Kind, [](ShapeModule& s) -> void* { return &(s.Field); }}

// An index is a position in this table, so inserting or reordering entries changes what an index
// held by a caller refers to.
const ShapeProperty kShapeProperties[] = {
    SHAPE_PROPERTY("radius.value", kFloat, radius.value),
    SHAPE_PROPERTY("radius.spread", kFloat, radius.spread),
    SHAPE_PROPERTY("radius.speed.scalar", kFloat, radius.speed.scalar),
    SHAPE_PROPERTY("radius.speed.minScalar", kFloat, radius.speed.minScalar),
    SHAPE_PROPERTY("radiusThickness", kFloat, radiusThickness),
    SHAPE_PROPERTY("angle", kFloat, angle),
    SHAPE_PROPERTY("length", kFloat, length),
    SHAPE_PROPERTY("boxThickness.x", kFloat, boxThickness.x),
    SHAPE_PROPERTY("boxThickness.y", kFloat, boxThickness.y),
    SHAPE_PROPERTY("boxThickness.z", kFloat, boxThickness.z),
    SHAPE_PROPERTY("arc.value", kFloat, arc.value),
    SHAPE_PROPERTY("arc.spread", kFloat, arc.spread),
    SHAPE_PROPERTY("arc.speed.scalar", kFloat, arc.speed.scalar),
    SHAPE_PROPERTY("arc.speed.minScalar", kFloat, arc.speed.minScalar),
    SHAPE_PROPERTY("m_MeshMaterialIndex", kInt, m_MeshMaterialIndex),
    SHAPE_PROPERTY("m_MeshNormalOffset", kFloat, m_MeshNormalOffset),
    SHAPE_PROPERTY("m_MeshSpawn.value", kFloat, m_MeshSpawn.value),
    SHAPE_PROPERTY("m_MeshSpawn.spread", kFloat, m_MeshSpawn.spread),
    SHAPE_PROPERTY("m_MeshSpawn.speed.scalar", kFloat, m_MeshSpawn.speed.scalar),
    SHAPE_PROPERTY("m_MeshSpawn.speed.minScalar", kFloat, m_MeshSpawn.speed.minScalar),
    SHAPE_PROPERTY("alignToDirection", kBool, alignToDirection),
    SHAPE_PROPERTY("randomDirectionAmount", kFloat, randomDirectionAmount),
    SHAPE_PROPERTY("sphericalDirectionAmount", kFloat, sphericalDirectionAmount),
    SHAPE_PROPERTY("randomPositionAmount", kFloat, randomPositionAmount),
    SHAPE_PROPERTY("m_UseMeshMaterialIndex", kBool, m_UseMeshMaterialIndex),
    SHAPE_PROPERTY("m_UseMeshColors", kBool, m_UseMeshColors),
    SHAPE_PROPERTY("m_Position.x", kFloat, m_Position.x),
    SHAPE_PROPERTY("m_Position.y", kFloat, m_Position.y),
    SHAPE_PROPERTY("m_Position.z", kFloat, m_Position.z),
    SHAPE_PROPERTY("m_Rotation.x", kFloat, m_Rotation.x),
    SHAPE_PROPERTY("m_Rotation.y", kFloat, m_Rotation.y),
    SHAPE_PROPERTY("m_Rotation.z", kFloat, m_Rotation.z),
    SHAPE_PROPERTY("m_Scale.x", kFloat, m_Scale.x),
    SHAPE_PROPERTY("m_Scale.y", kFloat, m_Scale.y),
    SHAPE_PROPERTY("m_Scale.z", kFloat, m_Scale.z),
    SHAPE_PROPERTY("m_TextureClipThreshold", kFloat, m_TextureClipThreshold),
};
#undef SHAPE_PROPERTY

constexpr int kShapePropertyCount = static_cast<int>(sizeof(kShapeProperties) / sizeof(kShapeProperties[0]));

const ShapeProperty* PropertyAt(int index)
{
    return index >= 0 && index < kShapePropertyCount ? &kShapeProperties[index] : nullptr;
}
} // namespace

int shape_properties::Count()
{
    return kShapePropertyCount;
}

const char* shape_properties::Name(int index)
{
    const ShapeProperty* p = PropertyAt(index);
    return p != nullptr ? p->name : "";
}

bool shape_properties::IsBool(int index)
{
    const ShapeProperty* p = PropertyAt(index);
    return p != nullptr && p->kind == ShapeValueKind::kBool;
}

float shape_properties::Get(const ShapeModule& shape, int index)
{
    const ShapeProperty* p = PropertyAt(index);
    if (p == nullptr)
        return 0.0f;
    // The accessors take a mutable module because Set shares them; Get only reads through the
    // pointer, so the const module stays unchanged.
    void* field = p->field(const_cast<ShapeModule&>(shape));
    switch (p->kind)
    {
    case ShapeValueKind::kFloat: return *static_cast<float*>(field);
    case ShapeValueKind::kInt: return static_cast<float>(*static_cast<int32_t*>(field));
    case ShapeValueKind::kBool: return *static_cast<bool*>(field) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void shape_properties::Set(ShapeModule& shape, int index, float value)
{
    const ShapeProperty* p = PropertyAt(index);
    // NaN is dropped here because it compares false with both limits, so a clamp would let it
    // through to the field.
    if (p == nullptr || std::isnan(value))
        return;
    void* field = p->field(shape);
    switch (p->kind)
    {
    case ShapeValueKind::kFloat: *static_cast<float*>(field) = value; break;
    // Converting a float outside the int32_t range is undefined, so the value is first held within
    // two billion either way. The cast then cuts towards zero: 2.7 becomes 2.
    case ShapeValueKind::kInt:
        *static_cast<int32_t*>(field) = static_cast<int32_t>(std::clamp(value, -2.0e9f, 2.0e9f));
        break;
    // Values within 0.001 of zero count as off, so 0.0005 reads back as 0 and -1 as 1.
    case ShapeValueKind::kBool: *static_cast<bool*>(field) = value > 0.001f || value < -0.001f; break;
    }
    shape.ClampSettings();
    shape.CheckConsistency();
    // The curves are rebuilt after the clamp, so that they follow the scalars the module really
    // keeps.
    shape.radius.speed.RebuildOptimized();
    shape.arc.speed.RebuildOptimized();
    shape.m_MeshSpawn.speed.RebuildOptimized();
}
