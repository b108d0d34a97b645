#pragma once
// Colour over normalised time for particles, lines and trails: up to eight colour keys and
// up to eight alpha keys with 16-bit times (v stands for v / 65535), blended or stepped.
#include <cstdint>
#include "Runtime/Math/Color.h"

struct GradientColorKey
{
    ColorRGBAf color; // the alpha of a colour key is not used
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

enum GradientMode : int32_t
{
    kGradientModeBlend = 0,
    kGradientModeFixed = 1,
};

class Gradient
{
public:
    enum
    {
        kMaxKeys = 8
    };

    // White and opaque: two colour and two alpha keys at times 0 and 65535, blend mode.
    Gradient();

    // Keeps the first eight keys (in input order), clamps their times to [0, 1] and sorts
    // them stably by time. Fewer than two keys become two keys of entry 0's colour at the
    // times 0 and 65535. Only r, g, b of the entries change.
    void SetColorKeys(const GradientColorKey* keys, int count);
    // The same over the alpha channel and the alpha times.
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void ConvertToTwoColorKeys();
    void ConvertToTwoAlphaKeys();

    // Four colours at four times in 0..1, by the gradient's mode: blend interpolates between
    // neighbouring keys, fixed takes the first key not before the time. Times are clamped to the
    // range of each kind's keys (NaN counts as the first key). A kind with fewer than two keys
    // leaves its channels at 1.0; more than eight keys count as eight.
    void Evaluate4(const float times[4], ColorRGBAf out[4]) const;
    void EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const;
    void EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const;
    // The same, converted to bytes (each channel clamped to 0..1, * 255 + 0.5, truncated).
    void Evaluate4Color32(const float times[4], ColorRGBA32 out[4]) const;
    void EvaluateBlend4Color32(const float times[4], ColorRGBA32 out[4]) const;
    void EvaluateFixed4Color32(const float times[4], ColorRGBA32 out[4]) const;

    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    const ColorRGBAf& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

    // Stored fields: "key0".."key7", "ctime0".."ctime7", "atime0".."atime7", "m_Mode",
    // "m_NumColorKeys", "m_NumAlphaKeys". Readers of the stored form keep the key counts
    // within 2..8; evaluation bounds them as well.
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};

// The flattened form that particle kernels evaluate: the gradient's colour at up to 16
// ascending breakpoints in 0..1, with the reciprocal spacing of neighbours.
struct OptimizedGradient
{
    enum
    {
        kMaxTimes = 16
    };

    ColorRGBA32 colors[kMaxTimes];
    float times[kMaxTimes];     // the last one in use is 1.0, as are all after it
    float invDeltas[kMaxTimes]; // [0] is 0; [i] = 1 / max(times[i] - times[i - 1], 0.000001)
    int32_t count;              // breakpoints in use, 1..16

    void Generate(const Gradient& gradient);
};
