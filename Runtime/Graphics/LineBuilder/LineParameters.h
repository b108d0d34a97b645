#pragma once
// The drawing settings of a line or trail renderer, shared copy-on-write between the renderer and
// the geometry jobs that build its strip: a job holds a reference while it reads, and the
// renderer asks for a record of its own before it changes anything.
//
//   m_Parameters = LineParameters::Unshare(m_Parameters);   // main thread, before a write
//   m_Parameters->widthMultiplier = value;
//   ...
//   LineParameters::Retain(params); ScheduleBuild(params);  // a job's reference
//   LineParameters::Release(params);                        // when the job is done
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Graphics/Mesh/MeshRecordTransfer.h"

struct LineParameters
{
    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0;
    int32_t numCapVertices = 0;
    int32_t alignment = 0;
    int32_t textureMode = 0;
    float shadowBias = 0.0f;
    bool generateLightingData = false;

    explicit LineParameters(MemLabelId memLabel) : label(memLabel), widthCurve(memLabel) {}
    // A copy of the settings with its own count of 1 (the curve's keys in an array of their own).
    LineParameters(const LineParameters& other);
    LineParameters& operator=(const LineParameters&) = delete;

    // A record with a count of 1, allocated with the label.
    static LineParameters* Create(MemLabelId label);
    // A record only the caller holds: the same one at a count of 1, else a copy, the caller's
    // reference to the old one given up. Main thread: only the owner adds references.
    static LineParameters* Unshare(LineParameters* parameters);
    static void Retain(LineParameters* parameters) { parameters->refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the record.
    static void Release(LineParameters* parameters);

    // The defaults: width 1 over one key (0, 1), a white opaque gradient, mitred corners, flat
    // ends, view alignment, stretched texture, shadow bias 0.5, no lighting data.
    void Reset();
    // Width multiplier and shadow bias become 0 unless positive (a NaN too); the corner and cap
    // vertex counts are kept within 0..90.
    void CheckConsistency();
    // Older stored lines kept a start and an end width and colour: the larger width above 1
    // becomes the multiplier, the widths two curve keys, the colours the gradient's end keys.
    // The widths of a first stored form: the larger above 1 becomes the multiplier, the curve runs
    // from the start to the end width relative to it.
    void ApplyStoredWidths(float startWidth, float endWidth);
    void ApplyStoredStartAndEnd(float startWidth, float endWidth, const StoredColor32& startColor,
                                const StoredColor32& endColor);

    static const char* GetTypeString() { return "LineParameters"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{3}); })
            transfer.SetVersion(3);
        transfer.Transfer(widthMultiplier, "widthMultiplier");
        transfer.Transfer(widthCurve, "widthCurve");
        transfer.Transfer(colorGradient, "colorGradient");
        transfer.Transfer(numCornerVertices, "numCornerVertices");
        transfer.Transfer(numCapVertices, "numCapVertices");
        transfer.Transfer(alignment, "alignment");
        transfer.Transfer(textureMode, "textureMode");
        transfer.Transfer(shadowBias, "shadowBias");
        transfer.Transfer(generateLightingData, "generateLightingData");
        transfer.Align();
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(int16_t{1}); })
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                float startWidth = 1.0f, endWidth = 1.0f;
                StoredColor32 startColor{0xffffffffu}, endColor{0xffffffffu};
                transfer.Transfer(startWidth, "startWidth");
                transfer.Transfer(endWidth, "endWidth");
                transfer.Transfer(startColor, "m_StartColor");
                transfer.Transfer(endColor, "m_EndColor");
                ApplyStoredStartAndEnd(startWidth, endWidth, startColor, endColor);
            }
            if (transfer.IsVersionSmallerOrEqual(2))
                shadowBias = 0.0f;
        }
    }

private:
    static void Destroy(LineParameters* parameters, MemLabelId label);
};
