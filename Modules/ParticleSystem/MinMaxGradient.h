#pragma once
// A particle colour setting that is one colour, a gradient, two gradients or two colours. The
// gradients are kept (and stored) but never evaluated until the particle simulation exists.
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

struct MinMaxGradient
{
    MinMaxGradient() = default;
    explicit MinMaxGradient(const ColorRGBAf& color) : maxColor(color) {}

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 0 one colour, 1 a gradient, 2 two gradients, 3 two colours.
    int16_t minMaxState = 0;
    ColorRGBAf minColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Gradient maxGradient;
    Gradient minGradient;
};
