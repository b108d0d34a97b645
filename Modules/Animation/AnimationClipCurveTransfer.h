/*
 * Describes each curve record once, as a template shared by the transfer types, so that reading
 * and writing follow the same field order. A record hands its curve to the curve traits, which
 * pass the keys on to the key traits and then transfer the curve's settings; paths and other
 * binding fields come after the curve. What a transfer type can do is tested at compile time:
 * versions and node flags go to types that offer them, and SafeBinaryRead gets defaults for
 * missing weight fields. Reordering the calls changes the stored form.
 */
#pragma once
// Stored forms of a clip's curve records. Vector3 and quaternion keys ("Keyframe", version 3)
// are stored field by field like float keys: "time", "value", "inSlope", "outSlope",
// "weightedMode", "inWeight", "outWeight" (68 and 88 bytes); every "Vector3f" and "Quaternionf"
// node of them is flagged 0x200000. A key read from a form without weights keeps the defaults of
// new keys (weightedMode 0, weights 1/3). "QuaternionCurve" and "Vector3Curve" (version 1):
// "curve", then "path"; "FloatCurve" and "PPtrCurve" (version 1): "curve", "attribute", "path",
// "classID" ("Type*"), "script".
#include <cstddef>
#include <cstring>
#include <type_traits>
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/StoredClassID.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace clip_transfer
{
inline constexpr uint32_t kMetaVectorNode = 0x200000u;

// For a quaternion all four components are 0, w included, so this is not the identity rotation.
// Slopes and weights need such a plain zero as their starting point.
template <class V>
V ZeroValue()
{
    if constexpr (std::is_same_v<V, Quaternionf>)
        return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    else
        return Vector3f(0.0f, 0.0f, 0.0f);
}

template <class V>
KeyframeTpl<V> NewKey()
{
    KeyframeTpl<V> key;
    key.time = 0.0f;
    key.value = key.inSlope = key.outSlope = ZeroValue<V>();
    key.weightedMode = kWeightedModeNone;
    V third = ZeroValue<V>();
    // Fills 3 or 4 components by treating the value as consecutive floats, so V must hold nothing
    // but floats.
    for (size_t i = 0; i < sizeof(V) / sizeof(float); ++i)
        reinterpret_cast<float*>(&third)[i] = kDefaultKeyframeWeight;
    key.inWeight = key.outWeight = third;
    return key;
}

// A vector or quaternion field whose type-tree node carries the vector flag.
template <class V, class TransferFunction>
void TransferMarked(TransferFunction& transfer, V& value, const char* name)
{
    // Transfer types without AddMetaFlag take the plain call, and the flagged branch is not
    // compiled for them.
    if constexpr (requires { transfer.AddMetaFlag(kMetaVectorNode); })
    {
        // The node is opened by hand because the flag has to be added between BeginTransfer and
        // the components; a plain Transfer call leaves no place for it.
        transfer.BeginTransfer(name, SerializeTypeName<V>(), &value, kMetaNone);
        transfer.AddMetaFlag(kMetaVectorNode);
        SerializeTraits<V>::Transfer(value, transfer);
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(value, name);
}

// A weight field: read from a form that lacks it, it takes the new key's default.
template <class V, class TransferFunction>
void TransferWeight(TransferFunction& transfer, V& value, const char* name, const V& fallback)
{
    // SafeBinaryRead can report that a field is not stored, and the fallback then replaces
    // whatever the key held. Other transfer types handle the weight unconditionally, so the data
    // they read must contain it.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (!transfer.TransferIfStored(value, name, false))
            value = fallback;
    }
    else
        TransferMarked(transfer, value, name);
}
} // namespace clip_transfer

// Limited to the two compound value types, so that float keys do not match this specialization.
template <class V>
struct SerializeTraits<KeyframeTpl<V>, std::enable_if_t<std::is_same_v<V, Vector3f> || std::is_same_v<V, Quaternionf>>>
{
    static constexpr size_t kMinStoredSize = 4 + 6 * sizeof(V);
    static const char* GetTypeString() { return "Keyframe"; }

    template <class TransferFunction>
    static void Transfer(KeyframeTpl<V>& key, TransferFunction& transfer)
    {
        using clip_transfer::TransferMarked;
        // The check lets transfer types without SetVersion share this code; for them the call is
        // dropped at compile time.
        if constexpr (requires { transfer.SetVersion(int16_t{3}); })
            transfer.SetVersion(3);
        // Supplies just the fallback weights; the other fields of the key being read are not
        // preset from it.
        const KeyframeTpl<V> fresh = clip_transfer::NewKey<V>();
        transfer.Transfer(key.time, "time");
        TransferMarked(transfer, key.value, "value");
        TransferMarked(transfer, key.inSlope, "inSlope");
        TransferMarked(transfer, key.outSlope, "outSlope");
        // Same rule as for the weights: a form without the field gives an unweighted key instead
        // of keeping an old mode.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (!transfer.TransferIfStored(key.weightedMode, "weightedMode", false))
                key.weightedMode = kWeightedModeNone;
        }
        else
            transfer.Transfer(key.weightedMode, "weightedMode");
        clip_transfer::TransferWeight(transfer, key.inWeight, "inWeight", fresh.inWeight);
        clip_transfer::TransferWeight(transfer, key.outWeight, "outWeight", fresh.outWeight);
    }
};

// The keys of a vector or quaternion curve. The plain reader copies them as one block when the
// stored layout is the in-memory one (floats and one int, no padding).
template <class V>
struct SerializeTraits<AnimationCurveTpl<V>, std::enable_if_t<std::is_same_v<V, Vector3f> || std::is_same_v<V, Quaternionf>>>
{
    // Even a curve without keys stores its 4-byte key count and its settings.
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "AnimationCurve"; }

    template <class TransferFunction>
    static void Transfer(AnimationCurveTpl<V>& curve, TransferFunction& transfer)
    {
        typedef KeyframeTpl<V> Key;
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        auto& keys = curve.GetArray();
        if constexpr (std::is_same_v<TransferFunction, BinaryRead> &&
                      sizeof(Key) == SerializeTraits<Key>::kMinStoredSize)
        {
            int32_t count = 0;
            transfer.TransferBasicData(count);
            if (transfer.ValidateCount(count, sizeof(Key)))
            {
                keys.resize_initialized(static_cast<size_t>(count), clip_transfer::NewKey<V>());
                if (count != 0 && !transfer.ReadDirect(keys.data(), sizeof(Key) * static_cast<size_t>(count)))
                    keys.clear();
            }
        }
        else
            transfer.Transfer(keys, "m_Curve", kMetaHideInEditor);
        transfer.Align();
        // The settings come after the keys and their alignment, so they must stay the last call
        // here.
        curve_transfer::TransferCurveSettings(curve, transfer);
    }
};

template <>
struct SerializeTraits<QuaternionCurve>
{
    // An empty curve takes 16 bytes and the length of an empty path 4, which makes 20.
    static constexpr size_t kMinStoredSize = 16 + 4;
    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    static void Transfer(QuaternionCurve& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(data.curve, "curve");
        transfer.Transfer(data.path, "path");
        // A path can have any byte length; aligning after it puts the next record back on the
        // boundary.
        transfer.Align();
    }
};

template <>
struct SerializeTraits<Vector3Curve>
{
    static constexpr size_t kMinStoredSize = 16 + 4;
    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction>
    static void Transfer(Vector3Curve& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(data.curve, "curve");
        transfer.Transfer(data.path, "path");
        transfer.Align();
    }
};

namespace clip_transfer
{
// "attribute", "path", "classID", "script" of float and object-reference curves.
template <class Record, class TransferFunction>
void TransferBindingFields(Record& data, TransferFunction& transfer)
{
    // Each string is followed by its own Align, so the field after it starts on the boundary
    // whatever the string's length. Both record types that call this share the order, and a change
    // here alters the stored form of both.
    transfer.Transfer(data.attribute, "attribute");
    transfer.Align();
    transfer.Transfer(data.path, "path");
    transfer.Align();
    // A type record is a pointer and cannot be stored, so its class ID travels instead. The ID
    // starts from the record's present type, which is the value that gets written.
    StoredClassID classID{StoredClassIDOf(data.type)};
    transfer.Transfer(classID, "classID");
    // Just a reading transfer turns the ID back into a type; writing leaves the record's type as
    // it was.
    if constexpr (TransferFunction::IsReading())
        data.type = ResolveStoredClassID(classID.value);
    transfer.Transfer(data.script, "script");
}
} // namespace clip_transfer

template <>
struct SerializeTraits<FloatCurve>
{
    // Adds up to 40 bytes: 16 for an empty curve, 4 each for the two string lengths and the class
    // ID, and 12 for the script reference.
    static constexpr size_t kMinStoredSize = 16 + 4 + 4 + 4 + 12;
    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    static void Transfer(FloatCurve& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(data.curve, "curve");
        clip_transfer::TransferBindingFields(data, transfer);
    }
};

template <>
struct SerializeTraits<PPtrKeyframe>
{
    // The time takes 4 bytes and the object reference 12, so a key has 16.
    static constexpr size_t kMinStoredSize = 4 + 12;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    static void Transfer(PPtrKeyframe& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
    }
};

template <>
struct SerializeTraits<PPtrCurve>
{
    // Comes to 28 bytes, 12 fewer than a float curve, because an empty key array stores just its
    // 4-byte count and no curve settings.
    static constexpr size_t kMinStoredSize = 4 + 4 + 4 + 4 + 12;
    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    static void Transfer(PPtrCurve& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(data.curve, "curve");
        // The keys are a plain array here, without the alignment and settings that the curve
        // traits add, so the record aligns itself before the binding fields.
        transfer.Align();
        clip_transfer::TransferBindingFields(data, transfer);
    }
};
