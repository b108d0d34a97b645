#pragma once
// Render state descriptions and the device state objects built from them. A device hands out
// one state object per distinct description for the rest of its life; callers keep the pointer
// and pass it to the matching setter. Descriptions are plain bytes without padding holes, so
// that equal states compare equal byte for byte and order the same everywhere.
//
//   GfxBlendState blend;
//   blend.renderTarget[0].srcBlend = kBlendOne;
//   const DeviceBlendState* state = device.CreateBlendState(blend);
//   device.SetBlendState(state);
#include <cstdint>
#include <cstring>

// One colour target's blending. Write mask bits: 8 red, 4 green, 2 blue, 1 alpha.
struct GfxBlendTargetState
{
    uint8_t writeMask = 0xF; // RGBA
    uint8_t srcBlend = 1;    // one
    uint8_t dstBlend = 0;    // zero
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0; // add
    uint8_t blendOpAlpha = 0;
};

// Blending of every colour target. Without separateMRTBlend, target 0's record stands for all
// targets and the others are ignored.
struct GfxBlendState
{
    static constexpr int kTargetCount = 8;
    GfxBlendTargetState renderTarget[kTargetCount];
    uint8_t separateMRTBlend = 0;
    uint8_t alphaToMask = 0;

    // The record that applies to colour target `target` (0 when targets do not blend separately).
    const GfxBlendTargetState& Target(int target) const
    {
        return renderTarget[separateMRTBlend != 0 && target > 0 && target < kTargetCount ? target : 0];
    }
    // Sets one field on every target's record.
    void SetWriteMask(uint8_t mask)
    {
        for (GfxBlendTargetState& record : renderTarget)
            record.writeMask = mask;
    }
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4; // less or equal
    uint8_t padding[2] = {};
};

struct GfxStencilState
{
    uint8_t enabled = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t padding = 0;
    // Per face (front, back): compare function, pass, fail and depth-fail operations.
    uint8_t func[2] = {8, 8}; // always
    uint8_t pass[2] = {0, 0}; // keep
    uint8_t fail[2] = {0, 0};
    uint8_t depthFail[2] = {0, 0};
};

struct GfxRasterState
{
    int32_t cullMode = 2; // back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    uint8_t depthClip = 1;
    uint8_t conservative = 0;
    uint8_t padding[2] = {};
};

// Byte-wise order and equality of descriptions (the key of state caches).
template <typename State>
struct GfxStateLess
{
    bool operator()(const State& a, const State& b) const { return memcmp(&a, &b, sizeof(State)) < 0; }
};
template <typename State>
bool GfxStateEquals(const State& a, const State& b)
{
    return memcmp(&a, &b, sizeof(State)) == 0;
}

// The state objects a device returns: each starts with the description it was made from; back
// ends keep their native objects after it.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};
