#pragma once
// Stored forms of curves and gradients. "Keyframe": "time", "value", "inSlope", "outSlope"
// (float), "weightedMode" (int), "inWeight", "outWeight" (float): 28 bytes. "AnimationCurve":
// "m_Curve" (an array of keyframes, aligned after), then "m_PreInfinity", "m_PostInfinity",
// "m_RotationOrder" (int). "Gradient": eight colours "key0".."key7", eight colour-key times
// "ctime0".."ctime7" and eight alpha-key times "atime0".."atime7" (UInt16), "m_Mode" (int),
// "m_NumColorKeys" and "m_NumAlphaKeys" (one byte each), aligned after. Reading a gradient keeps
// its key counts within 2..8, so that evaluation never runs past the keys: fewer than two keys of a
// kind become two (the first key at time 0 and a copy of it at 65535), more than eight are cut to
// eight with a logged error. Curve keys whose time or value is not finite are dropped on reading,
// with a logged error. Old gradients (version 1) and old colour settings keep colours as bytes:
// "ColorRGBA" version 2 with one "unsigned int" field "rgba" whose bytes are r, g, b, a in order.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace curve_transfer
{
// What follows a curve's keys in every curve's stored form: the pre- and post-infinity wrap
// modes and the rotation order; reading them drops the curve's evaluation cache.
template <class Curve, class TransferFunction>
void TransferCurveSettings(Curve& curve, TransferFunction& transfer)
{
    int32_t preInfinity = curve.GetPreInfinityInternal();
    int32_t postInfinity = curve.GetPostInfinityInternal();
    int32_t rotationOrder = curve.GetRotationOrder();
    transfer.Transfer(preInfinity, "m_PreInfinity", kMetaHideInEditor);
    transfer.Transfer(postInfinity, "m_PostInfinity", kMetaHideInEditor);
    transfer.Transfer(rotationOrder, "m_RotationOrder", kMetaHideInEditor);
    if constexpr (TransferFunction::IsReading())
    {
        curve.SetPreInfinityInternal(preInfinity);
        curve.SetPostInfinityInternal(postInfinity);
        curve.SetRotationOrder(rotationOrder);
        curve.InvalidateCache();
    }
}
} // namespace curve_transfer

class SafeBinaryRead;

// The byte colour of old stored data (read only: nothing writes it any more).
template <>
struct SerializeTraits<ColorRGBA32>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        uint32_t rgba = 0;
        std::memcpy(&rgba, &data, 4);
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::IsReading())
        {
            // The reader swapped the word for a stream of the other byte order; the bytes keep
            // their stored order.
            if constexpr (requires { transfer.ConvertEndianess(); })
                if (transfer.ConvertEndianess())
                    rgba = (rgba >> 24) | ((rgba >> 8) & 0xFF00u) | ((rgba << 8) & 0xFF0000u) | (rgba << 24);
            std::memcpy(&data, &rgba, 4);
        }
    }
};

// Reads a colour stored as bytes (old data) into a float colour; an absent field reads as white.
template <class TransferFunction>
void TransferColorBytesAsFloat(TransferFunction& transfer, ColorRGBAf& color, const char* name)
{
    ColorRGBA32 bytes(255, 255, 255, 255);
    transfer.Transfer(bytes, name);
    color = ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
}

template <>
struct SerializeTraits<Keyframe>
{
    static constexpr size_t kMinStoredSize = 28;
    static const char* GetTypeString() { return "Keyframe"; }

    template <class TransferFunction>
    static void Transfer(Keyframe& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{3}); })
            transfer.SetVersion(3);
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
        transfer.Transfer(data.weightedMode, "weightedMode");
        transfer.Transfer(data.inWeight, "inWeight");
        transfer.Transfer(data.outWeight, "outWeight");
    }
};

template <>
struct SerializeTraits<AnimationCurve>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "AnimationCurve"; }

    template <class TransferFunction>
    static void Transfer(AnimationCurve& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        transfer.Transfer(data.GetArray(), "m_Curve", kMetaHideInEditor);
        transfer.Align();
        curve_transfer::TransferCurveSettings(data, transfer);
        if constexpr (TransferFunction::IsReading())
        {
            StripNonFiniteKeys(data);
            data.InvalidateCache();
        }
    }

private:
    static void StripNonFiniteKeys(AnimationCurve& data)
    {
        auto& keys = data.GetArray();
        size_t kept = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (std::isfinite(keys[i].time) && std::isfinite(keys[i].value))
                keys[kept++] = keys[i];
        if (kept == keys.size())
            return;
        TEVRA_LOG_ERROR("Stored curve holds %zu keys whose time or value is not a number; they are dropped",
                        keys.size() - kept);
        keys.resize_uninitialized(kept);
    }
};

template <>
struct SerializeTraits<Gradient>
{
    static constexpr size_t kMinStoredSize = 8 * 16 + 8 * 2 + 8 * 2 + 4 + 2;
    static const char* GetTypeString() { return "Gradient"; }

    template <class TransferFunction>
    static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                      "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3",
                                                      "atime4", "atime5", "atime6", "atime7"};
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        bool byteKeys = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            byteKeys = transfer.IsVersionSmallerOrEqual(1);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if (byteKeys)
            {
                if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
                    TransferColorBytesAsFloat(transfer, data.m_Keys[i], kKeyNames[i]);
            }
            else if constexpr (requires { transfer.AddMetaFlag(0x200000u); })
            {
                // In type trees the keys are marked as colours.
                transfer.BeginTransfer(kKeyNames[i], "ColorRGBA", &data.m_Keys[i], kMetaHideInEditor);
                transfer.AddMetaFlag(0x200000u);
                SerializeTraits<ColorRGBAf>::Transfer(data.m_Keys[i], transfer);
                transfer.EndTransfer();
            }
            else
                transfer.Transfer(data.m_Keys[i], kKeyNames[i], kMetaHideInEditor);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTimes[i], kColorTimeNames[i], kMetaHideInEditor);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimeNames[i], kMetaHideInEditor);
        transfer.Transfer(data.m_Mode, "m_Mode", kMetaHideInEditor);
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys", kMetaHideInEditor);
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHideInEditor);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            data.m_NumColorKeys = CutKeyCount(data.m_NumColorKeys, "colour");
            data.m_NumAlphaKeys = CutKeyCount(data.m_NumAlphaKeys, "alpha");
            data.ConvertToTwoColorKeys();
            data.ConvertToTwoAlphaKeys();
        }
    }

private:
    static uint8_t CutKeyCount(uint8_t count, const char* kind)
    {
        if (count <= Gradient::kMaxKeys)
            return count;
        TEVRA_LOG_ERROR("Stored gradient holds %u %s keys; only the first %d are kept", static_cast<unsigned>(count),
                        kind, static_cast<int>(Gradient::kMaxKeys));
        return static_cast<uint8_t>(Gradient::kMaxKeys);
    }
};
