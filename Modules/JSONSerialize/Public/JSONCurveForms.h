#pragma once
// JSON forms of gradients and rectangle offsets, and the starting value of curve keys added by a
// read. Curves and their keys keep their stored form ("serializedVersion" "2" with "m_Curve",
// "m_PreInfinity", "m_PostInfinity", "m_RotationOrder"; keys "serializedVersion" "3" with
// "time", "value", "inSlope", "outSlope", "weightedMode", "inWeight", "outWeight").
//
//   Gradient:   "serializedVersion" "2", "key0".."key7" (colours), "ctime0".."ctime7",
//               "atime0".."atime7", "m_Mode", "m_NumColorKeys", "m_NumAlphaKeys". Data of the
//               first version holds its keys as 0..255 colours. Key counts read as 2..8.
//   RectOffset: "m_Left", "m_Right", "m_Top", "m_Bottom".
#include <cstdint>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/CurveTransfer.h"

template <class T>
struct JSONForm;

// The value an element added by a read starts from.
template <class T>
struct JSONElementDefault
{
    static T Make() { return T(); }
};

template <>
struct JSONElementDefault<Keyframe>
{
    // Time, value and slopes 0, no weights in force, both weights 1/3.
    static Keyframe Make() { return Keyframe(0.0f, 0.0f); }
};

template <>
struct JSONForm<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }

    template <class TransferFunction>
    static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                      "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3",
                                                      "atime4", "atime5", "atime6", "atime7"};
        transfer.SetVersion(2);
        bool byteKeys = false;
        if constexpr (TransferFunction::IsReading())
            byteKeys = transfer.GetDataVersion() < 2;
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if constexpr (TransferFunction::IsReading())
            {
                if (byteKeys)
                {
                    ColorRGBA32 key(0, 0, 0, 0);
                    transfer.Transfer(key, kKeyNames[i]);
                    if (transfer.DidReadLastProperty())
                        data.m_Keys[i] = ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, key.a / 255.0f);
                    continue;
                }
            }
            transfer.Transfer(data.m_Keys[i], kKeyNames[i]);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(data.m_Mode, "m_Mode");
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys");
        if constexpr (TransferFunction::IsReading())
        {
            // There are eight slots: a larger count would run evaluation past them.
            if (data.m_NumColorKeys > Gradient::kMaxKeys)
                data.m_NumColorKeys = Gradient::kMaxKeys;
            if (data.m_NumAlphaKeys > Gradient::kMaxKeys)
                data.m_NumAlphaKeys = Gradient::kMaxKeys;
            data.ConvertToTwoColorKeys();
            data.ConvertToTwoAlphaKeys();
        }
    }
};

template <>
struct JSONForm<RectOffsetValue>
{
    static const char* GetTypeString() { return "RectOffset"; }

    template <class TransferFunction>
    static void Transfer(RectOffsetValue& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.left, "m_Left");
        transfer.Transfer(data.right, "m_Right");
        transfer.Transfer(data.top, "m_Top");
        transfer.Transfer(data.bottom, "m_Bottom");
    }
};
