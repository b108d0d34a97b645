#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include <png.h>
#include <csetjmp>
#include <new>
#include "Runtime/Logging/LogAssert.h"

// libpng reports errors by a long jump back to the last setjmp on its jump buffer. The jump skips
// every frame between the library call and that point, so the only code that may sit in those
// frames is plain C-like code: no object with a destructor lives across a library call here, and
// memory allocated on the way (the row array) is held where the code after the jump frees it.
namespace
{
png_structp ReadStruct(void* state)
{
    return static_cast<png_structp>(state);
}

png_infop InfoStruct(void* info)
{
    return static_cast<png_infop>(info);
}

void PngError(png_structp png, png_const_charp message)
{
    TEVRA_LOG_ERROR("Could not decode PNG data: %s.", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    TEVRA_LOG_WARNING("PNG data: %s.", message);
}

void PngRead(png_structp png, png_bytep destination, size_t count)
{
    ImageDecoder* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadInput(destination, count) != count)
        png_error(png, "Read Error");
}

// Runs work with the library's errors jumping back here; false when one did.
bool RunProtected(png_structp png, void (*work)(void*), void* context)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    work(context);
    return true;
}

struct HeaderJob
{
    ImageDecoder* decoder;
    png_structp png;
    png_infop info;
    png_uint_32 width, height;
    uint32_t bitsPerPixel; // as the file stores them
};

// Deflate spends at least two bits on a match of at most 258 bytes (a code of one bit for the
// length, one for the distance): no compressed byte gives more than 1032 decompressed ones.
constexpr uint64_t kMaxDeflateExpansion = 1032;

void ReadHeaderWork(void* context)
{
    HeaderJob& job = *static_cast<HeaderJob*>(context);
    png_set_read_fn(job.png, job.decoder, &PngRead);
    png_read_info(job.png, job.info);
    job.width = png_get_image_width(job.png, job.info);
    job.height = png_get_image_height(job.png, job.info);
    job.bitsPerPixel = uint32_t(png_get_channels(job.png, job.info)) * png_get_bit_depth(job.png, job.info);
}

struct DecodeJob
{
    png_structp png;
    png_infop info;
    uint8_t* destination;
    size_t rowBytes;
    bool flip;
    TextureFormat format;
    png_bytep* rows;     // freed by the caller, also after a library error
    bool layoutAccepted; // the transformed rows are four bytes per pixel and fit rowBytes
};

void DecodeWork(void* context)
{
    DecodeJob& job = *static_cast<DecodeJob*>(context);
    png_structp png = job.png;
    png_infop info = job.info;
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    switch (job.format)
    {
        case kTexFormatBGRA32:
            png_set_bgr(png);
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        case kTexFormatARGB32:
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
            break;
        default: // kTexFormatRGBA32: the caller checked the format
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);

    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);

    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 height = png_get_image_height(png, info);
    const size_t decodedRowBytes = png_get_rowbytes(png, info);
    job.layoutAccepted = png_get_channels(png, info) == 4 && png_get_bit_depth(png, info) == 8 &&
                         decodedRowBytes == size_t(png_get_image_width(png, info)) * 4 &&
                         decodedRowBytes <= job.rowBytes;
    if (!job.layoutAccepted)
        return;

    job.rows = new (std::nothrow) png_bytep[height];
    if (job.rows == nullptr)
        png_error(png, "Out of memory for the row array");
    for (png_uint_32 i = 0; i < height; ++i)
        job.rows[i] = job.destination + job.rowBytes * (job.flip ? height - 1 - i : i);
    // Reads every row once per interlace pass.
    png_read_image(png, job.rows);
    png_read_end(png, nullptr);
}
} // namespace

PngDecoder::~PngDecoder()
{
    ReleaseLibraryState();
}

void PngDecoder::ReleaseLibraryState()
{
    if (m_LibraryState == nullptr)
        return;
    png_structp png = ReadStruct(m_LibraryState);
    png_infop info = InfoStruct(m_LibraryInfo);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    m_LibraryState = nullptr;
    m_LibraryInfo = nullptr;
}

void PngDecoder::FailAndRelease()
{
    SetFailed();
    ReleaseLibraryState();
}

void PngDecoder::ReadHeader()
{
    ReleaseLibraryState();
    m_Failed = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (png == nullptr)
    {
        TEVRA_LOG_ERROR("Could not decode PNG data: the library's read structure could not be created.");
        SetFailed();
        return;
    }
    m_LibraryState = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        TEVRA_LOG_ERROR("Could not decode PNG data: the library's info structure could not be created.");
        FailAndRelease();
        return;
    }
    m_LibraryInfo = info;

    HeaderJob job{this, png, info, 0, 0, 0};
    if (!RunProtected(png, &ReadHeaderWork, &job))
    {
        FailAndRelease();
        return;
    }
    // The header stops at the first image data chunk: what follows it holds every compressed row,
    // so rows that even the densest deflate stream could not fill from it are refused before
    // anyone sizes a picture by the header.
    const uint64_t left = GetKnownInputLeft();
    if (left != kUnknownInputLeft && job.bitsPerPixel != 0)
    {
        const uint64_t maxBits =
            left > ~uint64_t(0) / (8 * kMaxDeflateExpansion) ? ~uint64_t(0) : left * 8 * kMaxDeflateExpansion;
        if (uint64_t(job.width) * job.height > maxBits / job.bitsPerPixel)
        {
            TEVRA_LOG_ERROR("Could not decode PNG data: %u x %u pixels cannot come from the %llu bytes that follow "
                            "its header.",
                            unsigned(job.width), unsigned(job.height), static_cast<unsigned long long>(left));
            FailAndRelease();
            return;
        }
    }
    m_Width = job.width;
    m_Height = job.height;
}

void PngDecoder::Decode(void* destination, size_t rowBytes, bool flip, TextureFormat format)
{
    if (m_Failed)
        return;
    if (m_LibraryState == nullptr)
    {
        TEVRA_LOG_ERROR("Could not decode PNG data: no header has been read.");
        SetFailed();
        return;
    }
    static const TextureFormat kFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32};
    if (!CheckDecodeTarget(destination, rowBytes, format, "PNG", kFormats, 3))
        return;

    DecodeJob job{ReadStruct(m_LibraryState),
                  InfoStruct(m_LibraryInfo),
                  static_cast<uint8_t*>(destination),
                  rowBytes,
                  flip,
                  format,
                  nullptr,
                  true};
    const bool finished = RunProtected(job.png, &DecodeWork, &job);
    delete[] job.rows;
    if (!finished)
    {
        FailAndRelease();
        return;
    }
    if (!job.layoutAccepted)
    {
        TEVRA_LOG_ERROR("Could not decode PNG data: its rows do not come out as 8-bit pixels of four channels "
                        "within %zu bytes.",
                        rowBytes);
        FailAndRelease();
    }
}
