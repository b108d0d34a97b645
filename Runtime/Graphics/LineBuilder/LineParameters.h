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

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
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
    }

private:
    static void Destroy(LineParameters* parameters, MemLabelId label);
};
