/*
 * Holds, copies, evaluates and serialises a particle colour that is fixed, picked between two
 * colours, or read from one or two owned gradients. The mode decides which fields count: SetMode
 * creates the gradients it needs, while Evaluate and BuildOptimizedGradients only read them. A
 * gradient outlives a mode change made by SetMode, so going back to an earlier mode finds its keys
 * again. Gradients are allocated and freed under label, which must not change while either exists.
 * Transfer handles the mode first, because it settles where the gradient data goes.
 */
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include <type_traits>
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CurveTransfer.h"

namespace
{
uint8_t ChannelByte(float v)
{
    // Clamping first keeps the result within a byte: 0.5 becomes 128 (127.5 + 0.5), and 1 becomes
    // 255 because 255.5 is truncated.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

ColorRGBA32 GradientAt(const Gradient& gradient, float t)
{
    // The gradient evaluates four times per call, so t fills all four and the first result is
    // taken.
    const float times[4] = {t, t, t, t};
    ColorRGBA32 colors[4];
    gradient.Evaluate4Color32(times, colors);
    return colors[0];
}

bool UsesMaxGradient(uint16_t mode)
{
    // The random colour mode shares the max gradient and differs only in sampling it at r instead
    // of t.
    return mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients || mode == kMinMaxGradientRandomColor;
}
} // namespace

ColorRGBA32 ColorToBytes(const ColorRGBAf& c)
{
    return ColorRGBA32(ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a));
}

MinMaxGradient::MinMaxGradient(MemLabelId inLabel) : label(inLabel)
{
    Reset(kMinMaxGradientColor);
}

MinMaxGradient::MinMaxGradient(const ColorRGBAf& color) : label(kMemParticles)
{
    // Reset whitens both colours, so the given one has to be stored after it; minColor stays
    // white.
    Reset(kMinMaxGradientColor);
    maxColor = color;
}

Gradient* MinMaxGradient::CopyGradient(const Gradient* source) const
{
    return source != nullptr ? TEVRA_NEW_ALIGNED(Gradient, label, 4)(*source) : nullptr;
}

// CopyGradient allocates with label, which works here because label is declared ahead of the
// gradient pointers and is therefore initialised first.
MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : label(other.label), minGradient(CopyGradient(other.minGradient)), maxGradient(CopyGradient(other.maxGradient)),
      minColor(other.minColor), maxColor(other.maxColor), minMaxState(other.minMaxState)
{
}

MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    // Without this test a self-assignment would free both gradients and then copy the null
    // pointers left behind.
    if (this == &other)
        return *this;
    // Must run before label is overwritten, since the old gradients were allocated under the old
    // label.
    FreeGradients();
    label = other.label;
    minGradient = CopyGradient(other.minGradient);
    maxGradient = CopyGradient(other.maxGradient);
    minColor = other.minColor;
    maxColor = other.maxColor;
    minMaxState = other.minMaxState;
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    FreeGradients();
}

void MinMaxGradient::FreeGradients()
{
    TEVRA_DELETE(minGradient, label);
    minGradient = nullptr;
    TEVRA_DELETE(maxGradient, label);
    maxGradient = nullptr;
}

void MinMaxGradient::Reset(MinMaxGradientMode mode)
{
    minColor = maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Assigned in place, so references handed out by GetMaxGradient and GetMinGradient stay valid.
    if (minGradient != nullptr)
        *minGradient = Gradient();
    if (maxGradient != nullptr)
        *maxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(MinMaxGradientMode mode)
{
    minMaxState = mode;
    if (UsesMaxGradient(mode))
        GetMaxGradient();
    if (mode == kMinMaxGradientTwoGradients)
        GetMinGradient();
}

Gradient& MinMaxGradient::GetMaxGradient()
{
    if (maxGradient == nullptr)
        maxGradient = TEVRA_NEW_ALIGNED(Gradient, label, 4)();
    return *maxGradient;
}

Gradient& MinMaxGradient::GetMinGradient()
{
    if (minGradient == nullptr)
        minGradient = TEVRA_NEW_ALIGNED(Gradient, label, 4)();
    return *minGradient;
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, float r) const
{
    // A const call cannot create a missing gradient, so a null one reads as a default gradient.
    static const Gradient kDefault;
    const Gradient& max = maxGradient != nullptr ? *maxGradient : kDefault;
    switch (minMaxState)
    {
    case kMinMaxGradientGradient:
        return GradientAt(max, t);
    case kMinMaxGradientTwoColors:
        return ColorToBytes(ColorRGBAf(minColor.r + r * (maxColor.r - minColor.r),
                                       minColor.g + r * (maxColor.g - minColor.g),
                                       minColor.b + r * (maxColor.b - minColor.b),
                                       minColor.a + r * (maxColor.a - minColor.a)));
    case kMinMaxGradientTwoGradients:
    {
        const ColorRGBA32 lo = GradientAt(minGradient != nullptr ? *minGradient : kDefault, t);
        const ColorRGBA32 hi = GradientAt(max, t);
        // Example: a = 200, b = 100 and r = 0.5 give w = 127. The product plus 128 is -12572,
        // which wraps to 52964; its high byte 206 added to 200 wraps to 150, the same as 200 - 50.
        const uint16_t w = static_cast<uint16_t>(static_cast<int>(r * 255.0f));
        // 8-bit fixed point: lo + floor(((hi - lo) * w + 128) / 256), in 16-bit wrap-around.
        auto blend = [w](uint8_t a, uint8_t b) {
            const uint16_t d = static_cast<uint16_t>(static_cast<uint16_t>(b - a) * w + 128u);
            return static_cast<uint8_t>(a + static_cast<uint16_t>(d >> 8));
        };
        return ColorRGBA32(blend(lo.r, hi.r), blend(lo.g, hi.g), blend(lo.b, hi.b), blend(lo.a, hi.a));
    }
    case kMinMaxGradientRandomColor:
        return GradientAt(max, r);
    default:
        return ColorToBytes(maxColor);
    }
}

void MinMaxGradient::BuildOptimizedGradients(OptimizedGradient out[2]) const
{
    // An entry whose gradient is unused or null is left as the caller passed it.
    if (UsesMaxGradient(minMaxState) && maxGradient != nullptr)
        out[0].Generate(*maxGradient);
    if (minMaxState == kMinMaxGradientTwoGradients && minGradient != nullptr)
        out[1].Generate(*minGradient);
}

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    if constexpr (kSafeRead)
        transfer.SetVersion(2);
    else
        particle_transfer::SetVersion(transfer, 2);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // This transfer visits no fields; setting the mode again only makes sure that its
        // gradients exist.
        SetMode(GetMode());
        return;
    }
    else
    {
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Checked before the mode selects any gradient below; 4 is the highest known mode, so
            // a stored 5 becomes 0.
            if (minMaxState > kMinMaxGradientRandomColor)
            {
                TEVRA_LOG_ERROR("Particle colour setting holds unknown mode %u; it reads as one colour",
                                static_cast<unsigned>(minMaxState));
                minMaxState = kMinMaxGradientColor;
            }
        }
        if constexpr (kSafeRead)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                // Old values kept their colours as bytes.
                TransferColorBytesAsFloat(transfer, minColor, "minColor");
                TransferColorBytesAsFloat(transfer, maxColor, "maxColor");
            }
            else
            {
                transfer.Transfer(minColor, "minColor");
                transfer.Transfer(maxColor, "maxColor");
            }
        }
        else
        {
            transfer.Transfer(minColor, "minColor");
            transfer.Transfer(maxColor, "maxColor");
        }
        // Gradients of modes that do not use them go through temporaries and stay untouched.
        Gradient unusedMax, unusedMin;
        // Both gradients pass through in every mode, which keeps the field sequence fixed; a
        // writer stores a default gradient for an unused one.
        transfer.Transfer(UsesMaxGradient(minMaxState) ? GetMaxGradient() : unusedMax, "maxGradient");
        transfer.Transfer(minMaxState == kMinMaxGradientTwoGradients ? GetMinGradient() : unusedMin, "minGradient");
    }
}

PARTICLE_INSTANTIATE_TRANSFER(MinMaxGradient)
