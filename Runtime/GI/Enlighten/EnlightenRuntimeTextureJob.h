#pragma once
// Readable textures of one GI system for the debug views: its charting, albedo, emission and
// input-lighting views and copies of its block of the kit's irradiance and directionality
// outputs, each built by BuildSystemTexture at the system's size (a terrain's first chunk system
// at the whole terrain's) and filled from the loaded GI data, the kit or the atlas. Systems are named by their kit GUID (the mapping's "inputSystemHash").
// Main thread only.
#include <cstdint>
#include "Runtime/Utilities/Hash128.h"

class Texture2D;
struct ColorRGBA32;

// Width and height of the kind's texture for the system; false when the system's data has no
// such texture (or the kind has none).
bool GetSystemTextureSize(const Hash128& system, int32_t kind, int32_t& width, int32_t& height);
// Copies the kind's texels of the system (albedo, emission as its first words) into the
// destination of `count` words; false when there is no such data or it does not fit.
bool FillSystemTextureData(const Hash128& system, int32_t kind, ColorRGBA32* destination, int64_t count);

// The texture's size for the system: its own, or for the first chunk of a terrain cut into
// chunksX x chunksY systems the whole terrain's (outputs share their chunks' border texels, the
// other views lie side by side).
bool GetRuntimeTextureLayout(const Hash128& system, int32_t kind, int32_t& width, int32_t& height, int32_t& chunksX,
                             int32_t& chunksY);

// Why the last CreateRuntimeTexture failed: 0 success, 2 no size, 3 system not in the mapping,
// 4 no source texture or its pixels cannot be read, 5 no data for the kind, 6 no texture.
enum RuntimeTextureResult : int32_t
{
    kRuntimeTextureSuccess = 0,
    kRuntimeTextureNoSize = 2,
    kRuntimeTextureNotInMapping = 3,
    kRuntimeTextureNoSource = 4,
    kRuntimeTextureNoData = 5,
    kRuntimeTextureNoTexture = 6,
};

// One texture of one kind for one system. The job owns the texture it built (an earlier one is
// destroyed when it builds again, the last one with the job).
class EnlightenRuntimeTextureJob
{
public:
    EnlightenRuntimeTextureJob(int32_t kind, const Hash128& system) : m_Kind(kind), m_System(system) {}
    ~EnlightenRuntimeTextureJob();
    EnlightenRuntimeTextureJob(const EnlightenRuntimeTextureJob&) = delete;
    EnlightenRuntimeTextureJob& operator=(const EnlightenRuntimeTextureJob&) = delete;

    // Builds and fills the texture; null on failure (GetResult says why).
    Texture2D* CreateRuntimeTexture();
    Texture2D* GetTexture() const;
    RuntimeTextureResult GetResult() const { return m_Result; }

private:
    RuntimeTextureResult Fill(Texture2D& texture, int32_t width, int32_t height);
    RuntimeTextureResult FillFromOutput(Texture2D& texture, int32_t width, int32_t height);
    // Every chunk system of a terrain into its cell.
    RuntimeTextureResult FillChunks(Texture2D& texture, int32_t width, int32_t height);

    int32_t m_Kind;
    Hash128 m_System;
    int32_t m_Texture = 0;
    int32_t m_ChunksX = 1;
    int32_t m_ChunksY = 1;
    RuntimeTextureResult m_Result = kRuntimeTextureSuccess;
};
