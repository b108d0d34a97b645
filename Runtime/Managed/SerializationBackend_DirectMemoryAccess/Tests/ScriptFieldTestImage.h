#pragma once
// Script classes for the script-field serialization tests: the core module's value types,
// curve and serialization attributes they need (added to "TevraEngine.CoreModule.dll" unless
// present), and the image "FieldTests.dll" with the classes whose fields are transferred.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Math/AnimationCurve.h"

namespace fieldtests
{
inline constexpr const char* kImage = "FieldTests.dll";
inline constexpr const char* kNamespace = "FieldTests";
inline constexpr const char* kCoreModule = "TevraEngine.CoreModule.dll";

struct Vector3Value
{
    float x, y, z;
};

// TevraEngine.AnimationCurve: the engine-side curve, made by the constructor.
struct CurveObject : osk::Object
{
    AnimationCurve* m_Ptr;
};
OSK_SCRIPT_CLASS(CurveObject);

// FieldTests.Inner: a serializable struct.
struct InnerValue
{
    float weight;
    int32_t count;
};

// FieldTests.Payload: a serializable class held by reference, which may hold another.
struct PayloadObject : osk::Object
{
    int32_t m_Value;
    osk::String* m_Label;
    osk::Object* m_Next;  // SerializeReference
    osk::Object* m_Owner; // GameObject: only FieldTests.Payload/Extra declares it
};
OSK_SCRIPT_CLASS(PayloadObject);

// FieldTests.Holder: one field of every kind the stream carries, and fields that are not
// serialized.
struct HolderObject : osk::Object
{
    int32_t m_Int;
    osk::String* m_Name;
    osk::Array* m_Floats;         // float[]
    osk::ListObject* m_Points;    // List<Vector3>
    InnerValue m_Inner;           // Inner
    CurveObject* m_Curve;         // AnimationCurve
    osk::Object* m_Target;        // GameObject
    osk::Object* m_Reference;     // SerializeReference Payload
    osk::Object* m_SameReference; // SerializeReference Payload
    osk::Array* m_References;     // SerializeReference Payload[]
    osk::Object* m_Child;         // Payload, nested by value
    osk::Array* m_Inners;         // Inner[]
    int32_t m_Private;            // private: not serialized
    int32_t m_Kept;               // private with SerializeField
    int32_t m_Static;             // public but static: not serialized
    int32_t m_ReadOnly;           // public but init-only
    int32_t m_Explicit;           // public, named with a '.'
};
OSK_SCRIPT_CLASS(HolderObject);

// FieldTests.Simple: an int, a bool and a string, for byte-exact checks of the stream.
struct SimpleObject : osk::Object
{
    int32_t m_Int;
    uint8_t m_Flag;
    osk::String* m_Text;
    osk::Array* m_Ints; // int[]
};
OSK_SCRIPT_CLASS(SimpleObject);

// FieldTests.Evolved: Simple after a change of its fields: m_Int renamed m_Count, m_Flag now an
// int, m_Ints now float[], and a field m_Added that older data does not have.
struct EvolvedObject : osk::Object
{
    int32_t m_Count;
    int32_t m_Flag;
    osk::String* m_Text;
    osk::Array* m_Ints; // float[]
    int32_t m_Added;
};
OSK_SCRIPT_CLASS(EvolvedObject);

// FieldTests.Buffers holds the struct FieldTests.Packed, whose m_Values is a fixed buffer of four
// Int32 and m_Shorts one of five Int16.
struct PackedValue
{
    int32_t values[4];
    int16_t shorts[5];
    int16_t padding;
};
struct BuffersObject : osk::Object
{
    PackedValue m_Packed;
};
OSK_SCRIPT_CLASS(BuffersObject);

// FieldTests.Callbacks: implements ISerializationCallbackReceiver and counts the calls.
struct CallbacksObject : osk::Object
{
    int32_t m_Value;
    int32_t m_Before;
    int32_t m_After;
};
OSK_SCRIPT_CLASS(CallbacksObject);

// FieldTests.Derived derives from FieldTests.Base: base fields come first.
struct BaseObject : osk::Object
{
    int32_t m_BaseValue;
};
struct DerivedObject : BaseObject
{
    int32_t m_DerivedValue;
};
OSK_SCRIPT_CLASS(DerivedObject);

// FieldTests.Shapes: enumerations, a list and an array of int, a self-typed field.
struct ShapesObject : osk::Object
{
    int32_t m_Small;         // enum over Int32
    int64_t m_Large;         // enum over Int64: unsupported
    osk::ListObject* m_List; // List<int>
    osk::Array* m_Array;     // int[]
    osk::Object* m_Self;     // Shapes: not serialized
    osk::Object* m_Node;     // Node (engine object) holding its own type
};
OSK_SCRIPT_CLASS(ShapesObject);

// FieldTests.Level0 .. Level9: each holds the next; Level9 holds an int.
struct LevelObject : osk::Object
{
    osk::Object* m_Next;
    int32_t m_Value;
};
OSK_SCRIPT_CLASS(LevelObject);

osk::Class* GetClass(const char* name);
// Frees the engine-side curves of test objects still alive (at the end of a test).
void ReleaseTestCurves();
// How often the test AnimationCurve constructor ran.
int GetCurveConstructions();
} // namespace fieldtests
