/*
 * Turns texture requests made by ID into GL calls and keeps each ID's record in step with what GL
 * holds. The whole-texture uploads reduce their arguments to one form and meet in
 * UploadTextureImageGLES, which picks a format, allocates storage where needed, converts and sends
 * the levels. The stored format, size and level count then drive the copies, sampling parameters
 * and plug-in updates, so an upload has to come before those can give useful results. Sparse
 * textures keep extra tile data in a second map under the same ID, which deletion clears together
 * with the record.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include <algorithm>
#include <cstring>
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Graphics/Format/ConvertImageData.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// A function-local static is built on first use, so the map does not depend on the initialization
// order of other globals.
std::map<TextureID, SparseTextureInfoGLES>& SparseTextures()
{
    static std::map<TextureID, SparseTextureInfoGLES> sparse;
    return sparse;
}

// Cube maps and 3D textures are left out on purpose: their layers and depth are worked out
// separately in UploadTextureImageGLES.
bool IsArrayTarget(GLenum target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// Gives back the same format when no conversion is needed, and kFormatNone when nothing can be
// sampled. Callers test for both results.
GraphicsFormat FindUploadFormat(const ApiGLES& api, GraphicsFormat format)
{
    return api.GetCaps().FindSupportedFallbackFormat(format, kUsageSample);
}

void PrintNoUploadFormat(GraphicsFormat format)
{
    ConsolePrintf("No supported upload format found for format %s (%d)\n", GetFormatString(format).c_str(),
                  int(format));
}

// dataSize covers the whole buffer and elementSize one face or slice of it, mips included. The two
// are equal for 2D and 3D textures, which have a single element.
void UploadWholeTexture(ApiGLES& api, DeviceStateGLES& state, TextureID id, GLenum target, const uint8_t* data,
                        uint64_t dataSize, uint64_t elementSize, int width, int height, int depthOrCount,
                        GraphicsFormat format, int mipCount)
{
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, target, id);
    if (record == nullptr)
        return;
    UploadTextureImageGLES(api, state, *record, format, data, dataSize, elementSize, width, height, depthOrCount,
                           mipCount);
}

// The texture's level count as stored (GL_TEXTURE_MAX_LEVEL) is cut to the levels that arrived.
void LimitLevels(ApiGLES& api, GLenum target, int levels)
{
    // The parameter is the index of the last level, not a count: 4 levels give 3, and 0 levels are
    // treated as 1 and give 0. It acts on the texture bound to target, so the caller must have
    // bound it.
    if (api.GetCaps().glesCaps.hasTextureMaxLevel)
        api.gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, std::max(levels, 1) - 1);
}
} // namespace

uint64_t UploadTextureImageGLES(ApiGLES& api, DeviceStateGLES& state, TextureRecordGLES& record,
                                GraphicsFormat format, const uint8_t* data, uint64_t dataSize, uint64_t elementSize,
                                int width, int height, int depthOrCount, int mipCount)
{
    // The swizzle and level limit below address the target rather than the name, so the texture
    // has to be bound before them.
    state.SetTexture(record.texture, record.target, 0, -1);
    const GraphicsFormat uploadFormat = FindUploadFormat(api, format);
    // Leaving here happens before the record is touched, so it still describes the previous
    // contents.
    if (uploadFormat == kFormatNone)
    {
        PrintNoUploadFormat(format);
        return 0;
    }
    const GraphicsCapsGLES& g = api.GetCaps().glesCaps;
    // The swizzle is set just for pixels that go up unconverted. Packed 16-bit formats with three
    // or more components are excluded: three colour components and no alpha add up to 3 and skip
    // it, while a packed format with two components still gets it.
    if (uploadFormat == format && g.hasTextureSwizzle &&
        !(Is16BitPackedFormat(format) && GetColorComponentCount(format) + GetAlphaComponentCount(format) >= 3))
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
        api.SetTextureSwizzle(record.target, desc.swizzle[0], desc.swizzle[1], desc.swizzle[2], desc.swizzle[3]);
    }
    record.format = uploadFormat;
    record.width = width;
    record.height = height;
    record.depth = depthOrCount;
    // The test is on the requested format, because the upload format has already been replaced by
    // one that can be sampled.
    if (IsCompressedFormat(format) && !api.GetCaps().IsFormatSupported(format, kUsageSample, 0))
        PrintFormatDecompressionWarning(format);

    // Immutable storage is allocated for all levels at once and filled afterwards. Array targets
    // take this path whatever their format; other targets take it when the format table flags the
    // upload format.
    const bool immutable = IsArrayTarget(record.target) ||
                           (api.GetFormatTable().GetFormatDesc(uploadFormat).flags & FormatDescGLES::kFlagTextureStorage) != 0;
    const bool cube = record.target == GL_TEXTURE_CUBE_MAP;
    const bool volume = record.target == GL_TEXTURE_3D;
    // Layers are separate images in the data, while depth belongs to one image. A cube has 6
    // layers of depth 1, a volume of 16 slices has 1 layer of depth 16, and an array of 5 slices
    // has 5 layers of depth 1.
    const int layers = cube ? 6 : volume ? 1 : IsArrayTarget(record.target) ? depthOrCount : 1;
    const int depth = volume ? depthOrCount : 1;
    if (immutable)
    {
        // Allocation wants the slice count for arrays, although depth is 1 for them in the upload.
        // A cube passes 1 here, since its target already implies the six faces.
        const int allocDepth = IsArrayTarget(record.target) ? depthOrCount : depth;
        // The level count that was really allocated replaces the requested one, and the upload
        // below is held to it. Zero means that there is no storage to fill.
        record.mipCount = api.CreateTexture(record.texture, record.target, uploadFormat, mipCount, 1, width, height,
                                            allocDepth);
        if (record.mipCount == 0)
            return 0;
    }
    else
        record.mipCount = mipCount;
    // Set whatever the caller passed, because CopyTextureGLES uses depth as the number of layers
    // to copy.
    if (cube)
        record.depth = 6;

    uint8_t* conversion = nullptr;
    // One buffer sized for level 0, the largest, serves the conversion of the levels, with a floor
    // of 16 bytes for tiny images. It stays null when the formats match.
    if (uploadFormat != format)
        conversion = static_cast<uint8_t*>(
            TEVRA_MALLOC(kMemTempAlloc, std::max<uint64_t>(ComputeImageSize(width, height, uploadFormat) * depth, 16)));
    // Starts at the full count, so nothing is cut unless the upload reports fewer levels.
    int levelsHeld = record.mipCount;
    const uint64_t uploaded =
        UploadTextureLevelsGLES(api, record.texture, record.target, layers, format, data, dataSize, elementSize,
                                uploadFormat, width, height, depth, record.mipCount, conversion, immutable, &levelsHeld);
    // If 9 levels were asked for and the data held 4, the last level index becomes 3 and the
    // record says 4. Without the limit, GL would treat a mutable texture with missing levels as
    // incomplete when sampling it with mips.
    if (levelsHeld < record.mipCount)
    {
        LimitLevels(api, record.target, levelsHeld);
        record.mipCount = levelsHeld;
    }
    if (conversion != nullptr)
        TEVRA_FREE(kMemTempAlloc, conversion);
    return uploaded;
}

void UploadTexture2DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int dimension, const uint8_t* data,
                         uint64_t dataSize, int width, int height, GraphicsFormat format, int mipCount)
{
    // A dimension that has no GL target falls back to a plain 2D texture instead of failing.
    const GLenum target = TextureIdMapGLES::GetTargetOfDimension(dimension);
    UploadWholeTexture(api, state, id, target != 0 ? target : GL_TEXTURE_2D, data, dataSize, dataSize, width, height,
                       1, format, mipCount);
}

void UploadTextureCubeGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                           uint64_t faceDataSize, uint64_t dataSize, int size, GraphicsFormat format, int mipCount)
{
    // The sizes change places here: UploadWholeTexture takes the total first and the size of one
    // face second.
    UploadWholeTexture(api, state, id, GL_TEXTURE_CUBE_MAP, data, dataSize, faceDataSize, size, size, 6, format,
                       mipCount);
}

void UploadTexture3DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data, uint64_t dataSize,
                         int width, int height, int depth, GraphicsFormat format, int mipCount)
{
    UploadWholeTexture(api, state, id, GL_TEXTURE_3D, data, dataSize, dataSize, width, height, depth, format,
                       mipCount);
}

void UploadTexture2DArrayGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                              uint64_t sliceDataSize, int width, int height, int sliceCount, GraphicsFormat format,
                              int mipCount)
{
    // A negative count is raised to zero before the cast, which would otherwise wrap it into an
    // enormous byte count.
    UploadWholeTexture(api, state, id, GL_TEXTURE_2D_ARRAY, data, sliceDataSize * uint64_t(std::max(sliceCount, 0)),
                       sliceDataSize, width, height, sliceCount, format, mipCount);
}

void UploadTextureCubeArrayGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                                uint64_t faceDataSize, int size, int cubeCount, GraphicsFormat format, int mipCount)
{
    // GL counts the depth of a cube map array in faces, so 2 cubes become 12 layers.
    const int faces = 6 * std::max(cubeCount, 0);
    UploadWholeTexture(api, state, id, GL_TEXTURE_CUBE_MAP_ARRAY, data, faceDataSize * uint64_t(faces), faceDataSize,
                       size, size, faces, format, mipCount);
}

void UploadTextureSubData2DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                                uint64_t dataSize, int mip, int x, int y, int width, int height,
                                GraphicsFormat format)
{
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, GL_TEXTURE_2D, id);
    if (record == nullptr || data == nullptr)
        return;
    state.SetTexture(record->texture, record->target, 0, -1);
    const GraphicsFormat uploadFormat = FindUploadFormat(api, format);
    if (uploadFormat == kFormatNone)
    {
        PrintNoUploadFormat(format);
        return;
    }
    // Measured in the caller's format, since that is how data is laid out. A 16 x 16 rectangle
    // with four bytes per pixel needs 1024 bytes.
    const uint64_t size = ComputeImageSize(width, height, format);
    FAIL_IF(size > dataSize, "OpenGL ES: a %d x %d rectangle of %s needs %llu bytes, %llu were given", width, height,
            GetFormatString(format).c_str(), (unsigned long long)size, (unsigned long long)dataSize);
    if (uploadFormat == format)
    {
        api.UploadTextureRegion(record->texture, record->target, 0, format, mip, x, y, 0, width, height, 1,
                                GLsizei(size), data);
        return;
    }
    // The replacement format can have a different pixel size, so the byte count is worked out
    // again for the converted rectangle.
    const uint64_t convertedSize = ComputeImageSize(width, height, uploadFormat);
    uint8_t* converted = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, std::max<uint64_t>(convertedSize, 16)));
    // A failed conversion skips the upload, leaving the texture's old pixels in place, and the
    // buffer is freed either way.
    if (ConvertImageData(format, data, uploadFormat, converted, int(ComputeRowBytes(width, uploadFormat)), width, height,
                         1))
        api.UploadTextureRegion(record->texture, record->target, 0, uploadFormat, mip, x, y, 0, width, height, 1,
                                GLsizei(convertedSize), converted);
    TEVRA_FREE(kMemTempAlloc, converted);
}

void DeleteTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id)
{
    // Done before the record is looked up, so the tile data goes even when the ID has no record
    // and cannot be picked up by a later texture with the same ID.
    SparseTextures().erase(id);
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr)
        return;
    // GL may hand a deleted name out again. If the state still remembered it as bound, binding the
    // new texture could be skipped as redundant.
    state.ForgetTextureName(record->texture);
    // Both names are copied out first because Remove frees the record that holds them.
    GLuint texture = record->texture;
    GLuint view = record->linearView;
    TextureIdMapGLES::Remove(id);
    api.DeleteTexture(texture);
    if (view != 0)
    {
        state.ForgetTextureName(view);
        api.DeleteTexture(view);
    }
}

void GenerateTextureMipsGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id)
{
    // External textures are skipped because GL does not generate mips for them.
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr || record->texture == 0 || record->target == GL_TEXTURE_EXTERNAL_OES)
        return;
    // Works on the unit that is already active, or unit 0 when the active one is negative, so the
    // current unit selection is kept where there is one.
    const int unit = api.GetActiveTextureUnit() < 0 ? 0 : api.GetActiveTextureUnit();
    // A copy taken before the unit is rebound. Its sampler is also passed along, so only the
    // texture changes while the mips are made.
    const TextureUnitStateGLES previous = state.GetTextureUnit(unit);
    state.SetTexture(record->texture, record->target, unit, previous.sampler);
    api.GenerateMipmap(record->texture, record->target);
    // Puts the earlier texture back. Nothing is rebound when it was this same texture or when the
    // stored name is all ones.
    if (previous.name != 0xFFFFFFFFu && previous.name != record->texture)
        state.SetTexture(previous.name, previous.target, unit, previous.sampler);
}

void SetTextureParamsGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const GfxTextureSamplerSettings& settings)
{
    // Dimension 7 has a target as well, but GL buffer textures have no sampling parameters.
    if (settings.dimension < 2 || settings.dimension > 6)
        return;
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr)
        return;
    // Parameters can arrive before any upload. The name made here fixes the target from the
    // settings, and a later upload reuses both.
    if (record->texture == 0)
    {
        record->texture = api.GenTexture();
        record->target = TextureIdMapGLES::GetTargetOfDimension(settings.dimension);
    }
    state.SetTexture(record->texture, record->target, 0, -1);
    // The stored format is passed along, so after a fallback it is the uploaded format that
    // counts, not the requested one.
    api.SetTextureSampling(record->target, settings, record->format);
}

bool CheckCopyTextureFormatsGLES(ApiGLES& api, const TextureRecordGLES* source, const TextureRecordGLES* destination)
{
    if (source == nullptr || source->texture == 0)
    {
        TEVRA_LOG_ERROR("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture "
                        "that is not created yet?");
        return false;
    }
    if (destination == nullptr || destination->texture == 0)
    {
        TEVRA_LOG_ERROR("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                        "RenderTexture that is not created yet?");
        return false;
    }
    // Raw copies need equal block sizes, not equal formats: two different formats with blocks of 8
    // pass, while 8 against 16 is refused. The stored formats are compared, so a texture that was
    // converted on upload may no longer match its original group.
    const int sourceBlock = GetGraphicsFormatDesc(GraphicsFormat(source->format)).blockSize;
    const int destinationBlock = GetGraphicsFormatDesc(GraphicsFormat(destination->format)).blockSize;
    if (sourceBlock != destinationBlock)
    {
        const FormatTableGLES& table = api.GetFormatTable();
        TEVRA_LOG_ERROR("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                        "formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                        int(table.GetFormatDesc(source->format).internalFormat), sourceBlock,
                        int(table.GetFormatDesc(destination->format).internalFormat), destinationBlock);
        return false;
    }
    return true;
}

void CopyTextureGLES(ApiGLES& api, TextureID source, TextureID destination)
{
    const TextureRecordGLES* from = TextureIdMapGLES::Get(source);
    const TextureRecordGLES* to = TextureIdMapGLES::Get(destination);
    if (!CheckCopyTextureFormatsGLES(api, from, to))
        return;
    // Volumes are handled apart because their depth shrinks with each level, while the layer count
    // of an array or cube stays the same.
    if (to->target == GL_TEXTURE_3D)
    {
        // A volume copies its whole depth per level.
        for (int level = 0; level < from->mipCount; ++level)
        {
            if (api.GetCaps().copyTextureSupport == 0 || api.gl.glCopyImageSubData == nullptr)
                return;
            // Each extent is halved per level and kept at 1 or more: a 64 x 16 x 4 volume copies 4
            // x 1 x 1 texels at level 4.
            api.gl.glCopyImageSubData(from->texture, from->target, level, 0, 0, 0, to->texture, to->target, level, 0,
                                      0, 0, std::max(1, from->width >> level), std::max(1, from->height >> level),
                                      std::max(1, from->depth >> level));
        }
        return;
    }
    // Level count and layer count both come from the source, so the destination must have at least
    // as many of each.
    api.CopyTextureImage(from->texture, from->target, 0, 0, to->texture, to->target, 0, 0, from->mipCount,
                         std::max(from->depth, 1), from->width, from->height);
}

void CopyTextureElementGLES(ApiGLES& api, TextureID source, int sourceElement, int sourceMip, TextureID destination,
                            int destinationElement, int destinationMip)
{
    const TextureRecordGLES* from = TextureIdMapGLES::Get(source);
    const TextureRecordGLES* to = TextureIdMapGLES::Get(destination);
    if (!CheckCopyTextureFormatsGLES(api, from, to))
        return;
    // One level of one element, with the size taken from the source mip. A 256 x 4 texture at mip
    // 4 copies 16 x 1, since 4 >> 4 is 0 and is raised to 1.
    api.CopyTextureImage(from->texture, from->target, sourceMip, sourceElement, to->texture, to->target,
                         destinationMip, destinationElement, 1, 1, std::max(1, from->width >> sourceMip),
                         std::max(1, from->height >> sourceMip));
}

void CopyTextureRegionGLES(ApiGLES& api, TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                           int width, int height, TextureID destination, int destinationElement, int destinationMip,
                           int destinationX, int destinationY)
{
    const TextureRecordGLES* from = TextureIdMapGLES::Get(source);
    const TextureRecordGLES* to = TextureIdMapGLES::Get(destination);
    if (!CheckCopyTextureFormatsGLES(api, from, to))
        return;
    if (api.GetCaps().copyTextureSupport == 0 || api.gl.glCopyImageSubData == nullptr)
        return;
    // The element goes in as the z offset, which selects the array slice or cube face. The
    // rectangle is passed on unclipped, so it has to fit inside both mips.
    api.gl.glCopyImageSubData(from->texture, from->target, sourceMip, sourceX, sourceY, sourceElement, to->texture,
                              to->target, destinationMip, destinationX, destinationY, destinationElement, width, height,
                              1);
}

void RegisterNativeTextureGLES(ApiGLES& api, TextureID id, GLuint texture, int dimension)
{
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreate(id);
    if (record == nullptr)
        return;
    // Only the name and target are set. Format, size and mip count keep their defaults or the
    // values of an earlier use of the ID. The GL texture still belongs to whoever made it.
    record->texture = texture;
    record->target = api.GetTextureTarget(dimension, texture);
}

void UnregisterNativeTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id)
{
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr)
        return;
    state.ForgetTextureName(record->texture);
    // The active unit is read before the texture is unbound from the units and selected again
    // afterwards, so later calls that rely on it are not affected. The GL texture itself is not
    // deleted.
    const int active = api.GetActiveTextureUnit();
    api.UnbindTextureEverywhere(record->texture);
    if (active >= 0)
        api.ActiveTexture(active);
    TextureIdMapGLES::Remove(id);
}

GLuint GetNativeTexturePointerGLES(TextureID id)
{
    const TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    return record != nullptr ? record->texture : 0;
}

// Runs in three steps: a begin event that lets the plug-in supply pixels, the upload of those
// pixels, and an end event. The parameter block is the plug-in's own memory, so values are copied
// out to locals and back around the begin event.
void IssuePluginCustomTextureUpdateGLES(ApiGLES& api, DeviceStateGLES& state, PluginTextureUpdateCallbackGLES callback,
                                        void* argument)
{
    FAIL_IF(callback == nullptr || argument == nullptr, "OpenGL ES: a plug-in texture update without its callback");
    const uint8_t version = *static_cast<const uint8_t*>(argument);
    FAIL_IF(version > 1, "OpenGL ES: plug-in texture update version %d is not known", int(version));
    // The block follows the version byte at its own alignment.
    uint8_t* block = static_cast<uint8_t*>(argument) + alignof(void*);
    PluginTextureUpdateV1GLES v1;
    PluginTextureUpdateV2GLES v2;
    TextureID id;
    if (version == 0)
    {
        memcpy(&v1, block, sizeof(v1));
        id = v1.textureID;
    }
    else
    {
        memcpy(&v2, block, sizeof(v2));
        // This version stores the ID in a pointer-sized field, which is narrowed to the 32-bit ID
        // used by the map.
        id = TextureID(v2.textureID);
    }
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    // An unknown ID ends the call before the begin event, so the plug-in gets neither event.
    if (record == nullptr)
        return;
    const GraphicsFormat format = GraphicsFormat(record->format);
    // The row size of an image one pixel wide serves as the size of a pixel.
    const uint32_t bytesPerPixel = ComputeRowBytes(1, GetGraphicsFormat(GetTextureFormat(format), false));
    // Each version has its own pair of events: 7 and 8 for version 0, 9 and 10 for version 1.
    const int beginEvent = version == 0 ? 7 : 9;
    void* data;
    int width, height;
    if (version == 0)
    {
        v1.format = uint32_t(format);
        v1.width = uint32_t(record->width);
        v1.height = uint32_t(record->height);
        v1.bytesPerPixel = bytesPerPixel;
        // Cleared so that a pointer left from an earlier update is not uploaded again when the
        // plug-in sets none.
        v1.data = nullptr;
        memcpy(block, &v1, sizeof(v1));
        callback(beginEvent, block);
        // Read back because the plug-in may have changed the size as well as the pointer. A
        // changed format has no effect, since the upload uses the record's.
        memcpy(&v1, block, sizeof(v1));
        data = v1.data;
        width = int(v1.width);
        height = int(v1.height);
    }
    else
    {
        v2.format = uint32_t(format);
        v2.width = uint32_t(record->width);
        v2.height = uint32_t(record->height);
        v2.bytesPerPixel = bytesPerPixel;
        v2.data = nullptr;
        memcpy(block, &v2, sizeof(v2));
        callback(beginEvent, block);
        memcpy(&v2, block, sizeof(v2));
        data = v2.data;
        width = int(v2.width);
        height = int(v2.height);
    }
    if (data != nullptr)
    {
        state.SetTexture(record->texture, record->target, 0, -1);
        // Stays false when the query or texture storage is not available. GL refuses to respecify
        // an immutable texture, so those get a region update, while others have level 0 defined
        // anew at the plug-in's size.
        GLint immutable = GL_FALSE;
        if (api.gl.glGetTexParameteriv != nullptr && api.GetCaps().glesCaps.hasTextureStorage)
            api.gl.glGetTexParameteriv(record->target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        // The plug-in's buffer must hold this many bytes, computed from the size it returned and
        // the record's format.
        const GLsizei size = GLsizei(ComputeImageSize(width, height, format));
        if (immutable == GL_TRUE)
            api.UploadTextureRegion(record->texture, record->target, 0, int(format), 0, 0, 0, 0, width, height, 1, size,
                                    data);
        else
            api.UploadTexture(record->texture, record->target, 0, int(format), 0, width, height, 1, size, data);
    }
    // Sent even when no data was supplied, so the plug-in can release what it set up in the begin
    // event. Its buffer has to stay valid until then.
    callback(beginEvent + 1, block);
}

void SetTextureNameGLES(ApiGLES& api, TextureID id, const char* label)
{
    const TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr || record->texture == 0 || label == nullptr || !api.GetCaps().glesCaps.hasDebugLabels)
        return;
    api.SetObjectLabel(7, record->texture, label);
}

void SetRenderSurfaceNameGLES(ApiGLES& api, const RenderSurfaceGLES* surface, const char* label)
{
    if (surface == nullptr || label == nullptr || (surface->flags & kSurfaceGLESProxy) != 0 ||
        !api.GetCaps().glesCaps.hasDebugLabels)
        return;
    // The texture takes precedence, and the renderbuffer is labelled only for a surface without a
    // texture ID. Proxy surfaces were turned away above.
    if (surface->textureID != 0)
        SetTextureNameGLES(api, surface->textureID, label);
    else if (surface->renderbuffer != 0)
        api.SetObjectLabel(8, surface->renderbuffer, label);
}

void SetBufferNameGLES(ApiGLES& api, const BufferGLES* buffer, const char* label)
{
    // A null buffer yields 0 here and is then ignored. The label goes to the GL object that the
    // buffer has at the time of the call.
    const GLuint name = GetNativeBufferPointerGLES(buffer);
    if (name != 0 && label != nullptr && api.GetCaps().glesCaps.hasDebugLabels)
        api.SetObjectLabel(0, name, label);
}

GLuint GetNativeBufferPointerGLES(const BufferGLES* buffer)
{
    return buffer != nullptr ? buffer->GetGLName() : 0;
}

const SparseTextureInfoGLES* GetSparseTextureInfoGLES(TextureID id)
{
    // The pointer leads into the map. Map entries do not move when others are added, so it holds
    // until this ID is deleted or created again.
    auto found = SparseTextures().find(id);
    return found != SparseTextures().end() ? &found->second : nullptr;
}

void CreateSparseTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int width, int height,
                             GraphicsFormat format, int mipCount, int& tileWidth, int& tileHeight)
{
    // Old tile data is dropped and the outputs set to 1 x 1 first, so each early return below
    // already leaves the refused state behind.
    SparseTextures().erase(id);
    tileWidth = tileHeight = 1;
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, GL_TEXTURE_2D, id);
    if (record == nullptr)
        return;
    record->format = format;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;
    // The sparse allocation takes a target and no name, so it applies to whatever is bound there.
    state.SetTexture(record->texture, record->target, 0, -1);
    int tw = 0, th = 0, sparseLevels = 0;
    if (!api.CreateSparseTexture(record->target, mipCount, format, width, height, tw, th, sparseLevels))
        return;
    SparseTextureInfoGLES info;
    info.width = width;
    info.height = height;
    info.tileWidth = tw;
    info.tileHeight = th;
    info.sparseMipCount = sparseLevels;
    info.format = format;
    // Stored once the driver has accepted, which is what makes UploadSparseTextureTileGLES act on
    // this ID.
    SparseTextures()[id] = info;
    tileWidth = tw;
    tileHeight = th;
}

void UploadSparseTextureTileGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int tileX, int tileY, int mip,
                                 const uint8_t* data)
{
    const SparseTextureInfoGLES* info = GetSparseTextureInfoGLES(id);
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (info == nullptr || record == nullptr)
        return;
    state.SetTexture(record->texture, record->target, 0, -1);
    // Tile coordinates become texels: tile (2, 1) with 128 x 128 tiles starts at (256, 128).
    const int x = tileX * info->tileWidth, y = tileY * info->tileHeight;
    // Memory has to be committed before pixels are written to it, so this precedes the upload.
    // Levels from sparseMipCount on are not committed tile by tile and go straight to the upload.
    if (mip < info->sparseMipCount)
        api.TexPageCommitment(record->target, mip, x, y, 0, info->tileWidth, info->tileHeight, 1,
                              data != nullptr ? GL_TRUE : GL_FALSE);
    if (data == nullptr)
        return;
    // A tile is cut to the level's size: with a 1024-texel width and 128-texel tiles, mip 4 is 64
    // wide, so 64 texels are uploaded. The data must be packed to this reduced size.
    const int w = std::min(info->tileWidth, std::max(1, info->width >> mip));
    const int h = std::min(info->tileHeight, std::max(1, info->height >> mip));
    api.UploadTextureRegion(record->texture, record->target, 0, info->format, mip, x, y, 0, w, h, 1,
                            GLsizei(ComputeImageSize(w, h, info->format)), data);
}
