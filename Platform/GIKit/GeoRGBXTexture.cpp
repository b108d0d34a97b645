/*
 * Holds a texture in kit memory and moves it to and from a chunked stream. Load walks the chunks
 * by their declared lengths and sizes the texture through Resize before reading texels into it;
 * Save writes one VERS and one BODY chunk with lengths worked out up front. Objects are built by
 * placement new in Create, so they must end through Release.
 */
#include "Platform/GIKit/GeoRGBXTexture.h"
#include <cstring>
#include <new>
#include "Platform/GIKit/GeoMemory.h"

namespace Geo
{
namespace
{
bool RgbxReadU32(IGeoInputStream& stream, uint32_t& value)
{
    return stream.Read(&value, 4, 1) == 1;
}

bool RgbxWriteChunkHeader(IGeoStream& stream, const char* tag, uint32_t length)
{
    return stream.Write(tag, 4, 1) == 1 && stream.Write(&length, 4, 1) == 1;
}

bool RgbxTagIs(const char* tag, const char* expected)
{
    return memcmp(tag, expected, 4) == 0;
}
} // namespace

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), "GeoRGBXTexture");
    return memory != nullptr ? new (memory) GeoRGBXTexture() : nullptr;
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    GEO_ALIGNED_FREE(m_Texels);
}

void GeoRGBXTexture::Release()
{
    // The destructor frees the texels and has to run before the object's own memory goes back to
    // the allocator; a plain delete would not match how Create obtained it.
    this->~GeoRGBXTexture();
    GEO_ALIGNED_FREE(this);
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return false;
    // Widened before multiplying: two non-negative 32-bit sizes times 4 still fit in 64 bits,
    // while 32768 x 32768 x 4 would already overflow 32.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
    uint8_t* texels = nullptr;
    if (bytes > 0)
    {
        texels = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(bytes, 16, "GeoRGBXTexture texels"));
        if (texels == nullptr)
            return false;
        memset(texels, 0, bytes);
    }
    // The old texels go only once the new block exists, which is what leaves the texture unchanged
    // on failure. An empty size ends with null texels.
    GEO_ALIGNED_FREE(m_Texels);
    m_Texels = texels;
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Load(IGeoInputStream& stream)
{
    char tag[4];
    uint32_t formLength = 0;
    char formType[4];
    if (stream.Read(tag, 4, 1) != 1 || !RgbxReadU32(stream, formLength) || stream.Read(formType, 4, 1) != 1 ||
        !RgbxTagIs(tag, "FORM") || !RgbxTagIs(formType, "RTEX") || formLength < 4)
    {
        GeoReport(kGeoSeverityError, "Stream is not a GeoRGBXTexture object");
        return false;
    }
    // The form length counts the 4-byte form type already read; the rest is chunks. The 2 x 2 file
    // described in Save starts at 52, drops to 40 after VERS and to 0 after BODY.
    uint64_t left = formLength - 4u;
    bool haveBody = false;
    while (left > 0)
    {
        uint32_t length = 0;
        if (left < 8 || stream.Read(tag, 4, 1) != 1 || !RgbxReadU32(stream, length))
            return false;
        left -= 8;
        // A chunk never reaches past the end of its form.
        if (length > left)
            return false;
        left -= length;
        // Taken before the content is read, so the seek at the loop's end skips unknown chunks and
        // any surplus content in known ones.
        const int64_t chunkEnd = stream.Tell() + int64_t(length);
        if (RgbxTagIs(tag, "VERS"))
        {
            uint32_t version = 0;
            if (length < 4 || !RgbxReadU32(stream, version))
                return false;
        }
        else if (RgbxTagIs(tag, "BODY"))
        {
            int32_t header[4];
            if (length < sizeof(header) || stream.Read(header, sizeof(header), 1) != 1)
                return false;
            if (header[0] < 0 || header[1] < 0)
                return false;
            const uint64_t bytes = uint64_t(header[0]) * uint64_t(header[1]) * 4u;
            // The length was checked to cover the 16-byte header, so the subtraction cannot wrap.
            // Texels that the chunk has no room for are refused before anything is allocated: 2 x
            // 2 needs 16 bytes, thus a length of at least 32.
            if (bytes > length - sizeof(header) || !Resize(header[0], header[1]))
                return false;
            memcpy(m_KitFields, &header[2], sizeof(m_KitFields));
            if (bytes > 0 && stream.Read(m_Texels, bytes, 1) != 1)
                return false;
            haveBody = true;
        }
        else
        {
            GeoReport(kGeoSeverityWarning, "Unknown block : %c%c%c%c\n", tag[0], tag[1], tag[2], tag[3]);
        }
        stream.Seek(chunkEnd);
    }
    // A form without a BODY fails even if its chunks are well formed; with several, the last one
    // read stays.
    return haveBody && stream.IsOk();
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    // For 2 x 2 texels the body is 16 + 16 = 32 bytes and the form length 4 + 12 + 8 + 32 = 56.
    const uint64_t bodyBytes = 16u + uint64_t(m_Width) * uint64_t(m_Height) * 4u;
    // Chunks: VERS (8 + 4), BODY (8 + body), both even in length; the form type (4).
    const uint64_t formLength = 4u + 12u + 8u + bodyBytes;
    // Lengths are stored in 32 bits. The body is smaller than the form, so this one check covers
    // both casts below.
    if (formLength > 0xFFFFFFFFull)
        return false;
    const uint32_t version = 1;
    const int32_t header[4] = {m_Width, m_Height, int32_t(m_KitFields[0]), int32_t(m_KitFields[1])};
    bool ok = RgbxWriteChunkHeader(stream, "FORM", uint32_t(formLength)) && stream.Write("RTEX", 4, 1) == 1 &&
              RgbxWriteChunkHeader(stream, "VERS", 4) && stream.Write(&version, 4, 1) == 1 &&
              RgbxWriteChunkHeader(stream, "BODY", uint32_t(bodyBytes)) && stream.Write(header, sizeof(header), 1) == 1;
    if (ok && bodyBytes > 16)
        ok = stream.Write(m_Texels, bodyBytes - 16, 1) == 1;
    return ok && stream.IsOk();
}
} // namespace Geo
