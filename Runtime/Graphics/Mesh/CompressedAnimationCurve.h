#pragma once
// A rotation curve of an animation clip in compressed form: key times quantised to 0.01 s and
// stored as differences, quaternions packed to 32 bits, slopes to 6 bits over their range (the
// in-slopes only when every key's out-slope equals its in-slope, else both).
//
//   CompressedAnimationCurve packed;
//   packed.CompressRotationCurve(clip.rotationCurves[i]);
//   QuaternionCurve back;
//   if (!packed.DecompressRotationCurve(back)) ... refused (a stored record that does not hold)
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"

struct QuaternionCurve
{
    QuaternionCurve() {}
    core::string path;
    AnimationCurveQuat curve;
    // The hash of the curve's binding key, cached by whoever binds it (0 until then; never stored).
    uint32_t hash = 0;
};

struct CompressedAnimationCurve
{
    // The largest key count a stored record may claim: beyond it the record is refused before
    // anything is allocated.
    static constexpr uint32_t kMaxKeyCount = 1u << 20;

    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    core::string m_Path;

    void CompressRotationCurve(const QuaternionCurve& source);
    // Rebuilds the keys, wrap modes and path. A record whose packed vectors do not hold their
    // items, or that claims more than kMaxKeyCount keys, is refused (error logged, target
    // unchanged). Values and slopes missing for some keys read as the identity and zero.
    bool DecompressRotationCurve(QuaternionCurve& target) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
