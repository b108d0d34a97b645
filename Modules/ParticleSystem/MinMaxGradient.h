#pragma once
// The value type of every particle colour setting: one colour, a gradient over normalised time,
// a per-particle pick between two colours or two gradients, or a random point of one gradient.
// Gradients are created on first use and kept until the value dies.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

struct ScriptMinMaxGradient;

enum MinMaxGradientMode : uint16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
    kMinMaxGradientRandomColor = 4,
};

// Clamps each channel to 0..1, then * 255 + 0.5, truncated.
ColorRGBA32 ColorToBytes(const ColorRGBAf& color);

class MinMaxGradient
{
public:
    explicit MinMaxGradient(MemLabelId label = kMemParticles);
    // One colour, labelled "Particles".
    explicit MinMaxGradient(const ColorRGBAf& color);
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // White colours, existing gradients back to the default, then SetMode.
    void Reset(MinMaxGradientMode mode);
    // Stores the mode and creates the gradients it uses.
    void SetMode(MinMaxGradientMode mode);
    MinMaxGradientMode GetMode() const { return static_cast<MinMaxGradientMode>(minMaxState); }

    Gradient& GetMaxGradient();
    Gradient& GetMinGradient();
    const Gradient* FindMaxGradient() const { return maxGradient; }
    const Gradient* FindMinGradient() const { return minGradient; }

    // The colour of one particle at normalised time t with random value r.
    ColorRGBA32 Evaluate(float t, float r) const;

    // Bakes the gradients the mode uses: max into out[0], and for two gradients min into out[1].
    void BuildOptimizedGradients(OptimizedGradient out[2]) const;

    // The script form: the colours the mode uses, or new script gradient objects owning copies
    // of its gradients (ScriptMinMaxValues.h).
    ScriptMinMaxGradient ConvertToScript() const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MemLabelId label;
    Gradient* minGradient = nullptr;
    Gradient* maxGradient = nullptr;
    ColorRGBAf minColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint16_t minMaxState = kMinMaxGradientColor;

private:
    void FreeGradients();
    Gradient* CopyGradient(const Gradient* source) const;
};
