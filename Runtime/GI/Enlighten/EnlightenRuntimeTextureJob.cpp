/*
 * Turns the GI data held for one system into a texture that can be looked at. A job first resolves
 * its system hash through the active lightmap settings' mapping, then works out the size, builds
 * the texture and fills it from one of three sources: the registry's CPU buffers, the kit's input
 * lighting, or the atlas texture the kit's output lives in. When the system is the first chunk of
 * a terrain, the size and the fill cover the whole terrain, so layout and fill must agree on how
 * chunks are joined. The mapping, the registry and the update manager are shared with the runtime
 * manager and looked up again on each use, so a missing one ends in a result code or false.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeTextureJob.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/InputLighting.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Half.h"

namespace
{
// The mapping record of the system in the active settings, or null.
const EnlightenSystemInformation* RuntimeTextureJobFindSystem(const Hash128& system)
{
    // The returned pointer refers into the settings' own m_Systems array, so use it at once and do
    // not keep it across anything that may change the mapping.
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t index = mapping.FindSystemIndex(system);
    return index >= 0 ? &mapping.m_Systems[size_t(index)] : nullptr;
}

// The terrain chunk record whose first system is the system at that position, or null.
const EnlightenTerrainChunksInformation* RuntimeTextureJobFindChunks(const EnlightenSceneMapping& mapping,
                                                                     int32_t systemIndex)
{
    // Only the terrain's first system matches; a later chunk gets null and is shown on its own.
    // The range test is what lets FillChunks index m_Systems from the first system up to
    // numChunksInX * numChunksInY without checking again, and it is done in 64 bits so that large
    // counts cannot wrap.
    for (const EnlightenTerrainChunksInformation& chunks : mapping.m_TerrainChunks)
        if (chunks.firstSystemId == systemIndex && chunks.numChunksInX > 0 && chunks.numChunksInY > 0 &&
            int64_t(chunks.firstSystemId) + int64_t(chunks.numChunksInX) * chunks.numChunksInY <=
                int64_t(mapping.m_Systems.size()))
            return &chunks;
    return nullptr;
}

// Four bytes of a float colour: each channel clamped to [0, 1], times 255, plus 0.5, truncated.
ColorRGBA32 RuntimeTextureJobToBytes(const float colour[4])
{
    uint8_t bytes[4];
    for (int c = 0; c < 4; ++c)
    {
        // Clamping comes first because converting a float outside the byte range to uint8_t is
        // undefined. With the added half, 0.5 gives 128 and 1.0 gives 255.5, truncated to 255.
        const float clamped = colour[c] < 0.0f ? 0.0f : colour[c] > 1.0f ? 1.0f : colour[c];
        bytes[c] = uint8_t(clamped * 255.0f + 0.5f);
    }
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Two hashes are involved: the mapping is searched with the caller's hash, while the registry is
// asked with the radiositySystemHash of the record found. Null means the system is unmapped, the
// runtime is down or the registry has no data for it.
RadiosityData* RuntimeTextureJobFindData(const Hash128& system)
{
    const EnlightenSystemInformation* record = RuntimeTextureJobFindSystem(system);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (record == nullptr || manager == nullptr)
        return nullptr;
    return manager->GetRegistry().GetRadiosityData(record->radiositySystemHash);
}
} // namespace

// Gives the size of a single system, never of a terrain. A false result may leave width and height
// unwritten, so callers must not read them then.
bool GetSystemTextureSize(const Hash128& system, int32_t kind, int32_t& width, int32_t& height)
{
    RadiosityData* data = RuntimeTextureJobFindData(system);
    if (data == nullptr)
        return false;
    switch (kind)
    {
        case kGISystemTextureAlbedo:
        case kGISystemTextureEmissive:
        {
            // The kit's size alone is not enough for these two kinds: the texel buffer must exist
            // as well, because the fill copies straight from it.
            if (data->systemCore == nullptr)
                return false;
            const uint8_t* texels = kind == kGISystemTextureAlbedo ? GetAlbedoTextureData(*data)
                                                                   : GetEmissiveTextureData(*data);
            return texels != nullptr &&
                   Enlighten::GetTextureSize(data->systemCore, Enlighten::kTextureKindOutput, width, height);
        }
        case kGISystemTextureCharting:
        case kGISystemTextureIrradiance:
        case kGISystemTextureDirectionality:
            if (data->systemCore == nullptr)
                return false;
            width = data->systemCore->m_Header.m_OutputWidth;
            height = data->systemCore->m_Header.m_OutputHeight;
            return width > 0 && height > 0;
        case kGISystemTextureInputWorkspace:
        {
            if (data->inputWorkspace == nullptr)
                return false;
            const int32_t points = Enlighten::GetInputWorkspaceNumPoints(*data->inputWorkspace);
            if (points <= 0)
                return false;
            // The points form a list without a shape, so a nearly square one is made up. The extra
            // row guarantees room for every point: 10 points give width 3 and height 4, and 9
            // points also give 3 by 4, leaving three words unused.
            width = std::max(int32_t(std::floor(std::sqrt(double(points)))), 1);
            height = points / width + 1;
            return true;
        }
        default:
            return false;
    }
}

namespace
{
// The kit's input lighting of the system, one lit point per word; the words after the points zero.
bool RuntimeTextureJobFillInputLighting(const Hash128& system, ColorRGBA32* destination, int64_t count)
{
    RadiosityData* data = RuntimeTextureJobFindData(system);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    Enlighten::MultithreadCpuUpdateManager* kit = manager != nullptr ? manager->GetUpdateManager() : nullptr;
    if (data == nullptr || data->inputWorkspace == nullptr || kit == nullptr || destination == nullptr)
        return false;
    // The point count is checked before anything is allocated or queued, so a destination that is
    // too small is refused untouched.
    const int32_t points = Enlighten::GetInputWorkspaceNumPoints(*data->inputWorkspace);
    if (points <= 0 || points > count)
        return false;
    // The lighting buffer is created inside this block, so the block must outlive the queued copy
    // command and is freed on both ways out below. Freeing it before the flush would leave the
    // worker writing into released memory.
    void* memory = GEO_ALIGNED_MALLOC(Enlighten::CalcInputLightingBufferSize(data->inputWorkspace), 16, "inputBuffer");
    Enlighten::InputLightingBuffer* buffer = Enlighten::CreateInputLightingBuffer(data->inputWorkspace, memory);
    if (buffer == nullptr)
    {
        GEO_ALIGNED_FREE(memory);
        return false;
    }
    Enlighten::CopyInputLightingBufferInfo info;
    // The kit is addressed by the caller's own system hash, split into its two 64-bit halves, and
    // not by the radiosity hash that keys the registry.
    info.m_SystemId = Geo::GeoGuid::Create(system.hashData.u64[0], system.hashData.u64[1]);
    info.m_InputLightingBuffer = buffer;
    kit->EnqueueCopyInputLightingBuffer(info);
    // The worker writes the buffer: it is read only once the command ran.
    kit->FlushCommands();
    memset(destination, 0, size_t(count) * sizeof(ColorRGBA32));
    for (int32_t i = 0; i < points; ++i)
    {
        Enlighten::InputWorkspaceLitDebugPoint lit;
        // A point the kit gives no lighting for keeps the zero written by the memset above.
        if (Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, &lit, i, buffer))
            destination[i] = RuntimeTextureJobToBytes(lit.m_Colour);
    }
    GEO_ALIGNED_FREE(memory);
    return true;
}
} // namespace

// Handles only the kinds that have four-byte words on the CPU; irradiance and directionality are
// read from the atlas by FillFromOutput instead. The count is in words, not bytes, and a
// destination smaller than the system fails before anything is copied.
bool FillSystemTextureData(const Hash128& system, int32_t kind, ColorRGBA32* destination, int64_t count)
{
    if (kind == kGISystemTextureInputWorkspace)
        return RuntimeTextureJobFillInputLighting(system, destination, count);
    if (kind != kGISystemTextureAlbedo && kind != kGISystemTextureEmissive)
        return false;
    RadiosityData* data = RuntimeTextureJobFindData(system);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr || destination == nullptr || !GetSystemTextureSize(system, kind, width, height))
        return false;
    const int64_t words = int64_t(width) * int64_t(height);
    if (words > count)
        return false;
    const uint8_t* texels = kind == kGISystemTextureAlbedo ? data->albedoTextureData : data->emissiveTextureData;
    // This copy takes four bytes per texel. Fill handles half-float emission, at eight bytes per
    // texel, before the job can get here. Words past width * height are left as they were, unlike
    // in the input lighting path, which clears them.
    memcpy(destination, texels, size_t(words) * sizeof(ColorRGBA32));
    return true;
}

// The job owns the texture it made, so a caller that received it from CreateRuntimeTexture must
// not use it after the job is gone.
EnlightenRuntimeTextureJob::~EnlightenRuntimeTextureJob()
{
    if (Texture2D* texture = GetTexture())
        DestroySingleObject(texture);
}

Texture2D* EnlightenRuntimeTextureJob::GetTexture() const
{
    // The job keeps an instance ID, 0 meaning none, and resolves it on every call instead of
    // holding a pointer, so callers have to handle null.
    return m_Texture != 0 ? DynamicObjectCast<Texture2D>(Object::IDToPointer(m_Texture)) : nullptr;
}

// Returns the filled texture, or null with the reason in m_Result. The mapping and size checks run
// before the earlier texture is destroyed, so failing either of them leaves that texture alive.
Texture2D* EnlightenRuntimeTextureJob::CreateRuntimeTexture()
{
    if (RuntimeTextureJobFindSystem(m_System) == nullptr)
    {
        m_Result = kRuntimeTextureNotInMapping;
        return nullptr;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!GetRuntimeTextureLayout(m_System, m_Kind, width, height, m_ChunksX, m_ChunksY))
    {
        m_Result = kRuntimeTextureNoSize;
        return nullptr;
    }
    if (Texture2D* earlier = GetTexture())
        DestroySingleObject(earlier);
    // Cleared before building, so that a failed build does not leave the ID of the destroyed
    // texture behind.
    m_Texture = 0;
    Texture2D* texture = BuildSystemTexture(width, height, m_Kind);
    if (texture == nullptr)
    {
        m_Result = kRuntimeTextureNoTexture;
        return nullptr;
    }
    // The ID is stored before the fill, so a texture whose fill fails still belongs to the job:
    // the caller gets null, and the next call or the destructor destroys it.
    m_Texture = texture->GetInstanceID();
    m_Result = Fill(*texture, width, height);
    if (m_Result != kRuntimeTextureSuccess)
        return nullptr;
    texture->UpdateImageData();
    return texture;
}

// Starts from the size of one system and widens it to the whole terrain when that system is a
// terrain's first. The chunk counts are 1 by 1 in every other case, which is how Fill tells the
// two apart.
bool GetRuntimeTextureLayout(const Hash128& system, int32_t kind, int32_t& width, int32_t& height, int32_t& chunksX,
                             int32_t& chunksY)
{
    chunksX = chunksY = 1;
    if (!GetSystemTextureSize(system, kind, width, height))
        return false;
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return true;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenTerrainChunksInformation* chunks = RuntimeTextureJobFindChunks(mapping, mapping.FindSystemIndex(system));
    if (chunks == nullptr)
        return true;
    chunksX = chunks->numChunksInX;
    chunksY = chunks->numChunksInY;
    // The output chunks share their border texels; the other views sit side by side.
    const bool shared = kind == kGISystemTextureIrradiance || kind == kGISystemTextureDirectionality;
    // With 4 chunks of width 33, the shared form gives 4 * 32 + 1 = 129 texels, since neighbours
    // overlap by one, while the side-by-side form gives 132. The 64-bit products keep the limit
    // test below meaningful for large counts.
    const int64_t w = shared ? int64_t(chunksX) * (width - 1) + 1 : int64_t(chunksX) * width;
    const int64_t h = shared ? int64_t(chunksY) * (height - 1) + 1 : int64_t(chunksY) * height;
    // On this failure the chunk counts are already set while width and height still hold the
    // single system's size, so none of the outputs should be used.
    if (w > 16384 || h > 16384)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// Assembles the terrain in memory and sets the texture's pixels only at the end, so a chunk
// without data fails the whole view with no pixels set. A chunk that has data but no usable
// placement is skipped, and its cell stays zero.
RuntimeTextureResult EnlightenRuntimeTextureJob::FillChunks(Texture2D& texture, int32_t width, int32_t height)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return kRuntimeTextureNotInMapping;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t first = mapping.FindSystemIndex(m_System);
    // The division is exact because only side-by-side kinds come here: 132 / 4 gives back 33.
    const int32_t chunkWidth = width / m_ChunksX;
    const int32_t chunkHeight = height / m_ChunksY;
    const int64_t chunkTexels = int64_t(chunkWidth) * chunkHeight;
    dynamic_array<ColorRGBA32> words(size_t(int64_t(width) * height), kMemTempAlloc);
    dynamic_array<ColorRGBA32> cell(size_t(chunkTexels), kMemTempAlloc);
    memset(words.data(), 0, words.size() * sizeof(ColorRGBA32));
    for (int32_t j = 0; j < m_ChunksX * m_ChunksY; ++j)
    {
        const EnlightenSystemInformation& chunk = mapping.m_Systems[size_t(first + j)];
        memset(cell.data(), 0, cell.size() * sizeof(ColorRGBA32));
        int32_t w = 0;
        int32_t h = 0;
        // Every chunk must have the same size as the first, as the grid has a single cell size; a
        // chunk that differs counts as missing data.
        if (!GetSystemTextureSize(chunk.inputSystemHash, m_Kind, w, h) || w != chunkWidth || h != chunkHeight ||
            !FillSystemTextureData(chunk.inputSystemHash, m_Kind, cell.data(), chunkTexels))
            return kRuntimeTextureNoData;
        // The chunk's cell from its scale-offset in the terrain.
        const EnlightenRendererInformation* renderer = mapping.GetSystemRenderers(first + j);
        if (renderer == nullptr || mapping.GetSystemRendererCount(first + j) == 0)
            continue;
        const Vector4f& st = renderer->dynamicLightmapSTInSystem;
        if (st.x == 0.0f || st.y == 0.0f)
            continue;
        // Offset divided by scale is the position counted in chunks, and adding a half before the
        // floor rounds it to the nearest one. A scale of 0.25 with an offset of 0.5 gives column
        // 2. The zero test above keeps the division valid.
        const int32_t column = int32_t(std::floor(st.z / st.x + 0.5f));
        const int32_t row = int32_t(std::floor(st.w / st.y + 0.5f));
        if (column < 0 || row < 0 || column >= m_ChunksX || row >= m_ChunksY)
            continue;
        // Rows are copied one at a time because the terrain's rows are longer than a chunk's. For
        // 33 by 33 chunks in a width of 132, the chunk at column 2, row 1 starts at word 33 * 132
        // + 66 = 4422.
        for (int32_t y = 0; y < chunkHeight; ++y)
            memcpy(words.data() + size_t(row * chunkHeight + y) * size_t(width) + size_t(column * chunkWidth),
                   cell.data() + size_t(y) * size_t(chunkWidth), size_t(chunkWidth) * sizeof(ColorRGBA32));
    }
    return texture.SetPixels32(0, words.data(), int64_t(words.size())) ? kRuntimeTextureSuccess
                                                                       : kRuntimeTextureNoTexture;
}

RuntimeTextureResult EnlightenRuntimeTextureJob::FillFromOutput(Texture2D& texture, int32_t width, int32_t height)
{
    // The system's block of its atlas output, where the kit wrote it.
    const EnlightenSystemInformation* record = RuntimeTextureJobFindSystem(m_System);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    Texture2D* source = record != nullptr && manager != nullptr
                            ? manager->GetSystemOutputTexture(record->radiositySystemHash,
                                                              m_Kind == kGISystemTextureIrradiance ? 0 : 1)
                            : nullptr;
    // A source is only looked up when the record exists, so testing it first also protects the
    // record reads that follow. For a terrain, width and height span all chunks, and the rectangle
    // starts at the first chunk's atlas offset.
    if (source == nullptr || record->atlasOffsetX < 0 || record->atlasOffsetY < 0 ||
        int64_t(record->atlasOffsetX) + width > source->GetDataWidth() ||
        int64_t(record->atlasOffsetY) + height > source->GetDataHeight())
        return kRuntimeTextureNoSource;
    const int64_t texels = int64_t(width) * int64_t(height);
    // The destination's format decides the path: shared-exponent texels can exceed 1, which byte
    // colours cannot hold, so they travel as floats.
    if (texture.GetTextureFormat() == kTexFormatRGB9e5Float)
    {
        dynamic_array<ColorRGBAf> colours(size_t(texels), kMemTempAlloc);
        if (!source->GetPixels(record->atlasOffsetX, record->atlasOffsetY, width, height, 0, colours.data(), 0))
            return kRuntimeTextureNoSource;
        return texture.SetPixels(0, 0, width, height, colours.data(), texels, 0, 0) ? kRuntimeTextureSuccess
                                                                                   : kRuntimeTextureNoTexture;
    }
    dynamic_array<ColorRGBA32> words(size_t(texels), kMemTempAlloc);
    if (!source->GetPixels32Rect(record->atlasOffsetX, record->atlasOffsetY, width, height, 0, words.data(), 0))
        return kRuntimeTextureNoSource;
    return texture.SetPixels32(0, words.data(), texels) ? kRuntimeTextureSuccess : kRuntimeTextureNoTexture;
}

// The order of the tests matters: half-float emission must be caught before the paths that assume
// four bytes per texel, and the output kinds before the chunk test.
RuntimeTextureResult EnlightenRuntimeTextureJob::Fill(Texture2D& texture, int32_t width, int32_t height)
{
    const int64_t texels = int64_t(width) * int64_t(height);
    if (m_Kind == kGISystemTextureEmissive && IsRGB9E5IrradianceFormat())
    {
        // Emission is four half floats per texel: shown as float colours (one system's only).
        RadiosityData* data = RuntimeTextureJobFindData(m_System);
        // For a terrain, texels counts all chunks while this buffer belongs to one system, so the
        // loop would read past its end; such views are refused.
        if (data == nullptr || data->emissiveTextureData == nullptr || m_ChunksX * m_ChunksY > 1)
            return kRuntimeTextureNoData;
        dynamic_array<ColorRGBAf> colours(size_t(texels), kMemTempAlloc);
        const uint8_t* bytes = data->emissiveTextureData;
        for (int64_t i = 0; i < texels; ++i)
        {
            uint16_t half[4];
            // Each texel takes 8 bytes, so texel 3 starts at byte 24. The memcpy avoids assuming
            // that the byte buffer is aligned for 16-bit reads.
            memcpy(half, bytes + i * 8, sizeof(half));
            colours[size_t(i)] = ColorRGBAf(HalfToFloat(half[0]), HalfToFloat(half[1]), HalfToFloat(half[2]),
                                            HalfToFloat(half[3]));
        }
        return texture.SetPixels(0, 0, width, height, colours.data(), texels, 0, 0) ? kRuntimeTextureSuccess
                                                                                   : kRuntimeTextureNoTexture;
    }
    // These kinds never go to FillChunks, even for a terrain: their chunks share borders, so 129
    // texels over 4 chunks would give cells of 32 instead of 33.
    if (m_Kind == kGISystemTextureIrradiance || m_Kind == kGISystemTextureDirectionality)
        return FillFromOutput(texture, width, height);
    if (m_ChunksX * m_ChunksY > 1)
        return FillChunks(texture, width, height);
    dynamic_array<ColorRGBA32> words(size_t(texels), kMemTempAlloc);
    memset(words.data(), 0, words.size() * sizeof(ColorRGBA32));
    if (!FillSystemTextureData(m_System, m_Kind, words.data(), texels))
        return kRuntimeTextureNoData;
    return texture.SetPixels32(0, words.data(), texels) ? kRuntimeTextureSuccess : kRuntimeTextureNoTexture;
}
