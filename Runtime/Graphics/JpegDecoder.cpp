#include "Runtime/Graphics/JpegDecoder.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <new>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

// libjpeg reports errors through the error manager's exit routine, which must not return: it
// jumps back to the setjmp of the error record. The jump skips every frame between the library
// call and that point, so no object with a destructor lives across a library call here.
namespace
{
struct JpegErrorRecord
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Allocated from the decompressor's permanent pool. Two bytes beyond the input buffer hold the
// end-of-image marker appended after a short read, also after one byte short of a full buffer.
struct JpegSourceRecord
{
    jpeg_source_mgr manager;
    ImageDecoder* reader;
    JOCTET buffer[JpegDecoder::kInputBufferSize + 2];
};

void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    TEVRA_LOG_ERROR("Could not decode JPEG data: %s.", message);
    longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

// Warnings (the library shows the first of each decompression) and trace messages.
void JpegOutputMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    TEVRA_LOG_WARNING("JPEG data: %s.", message);
}

void JpegInitSource(j_decompress_ptr) {}

void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    JpegSourceRecord& source = *reinterpret_cast<JpegSourceRecord*>(info->src);
    size_t count = source.reader->ReadInput(source.buffer, JpegDecoder::kInputBufferSize);
    if (count < JpegDecoder::kInputBufferSize)
    {
        // Truncated data ends the image here rather than leaving the library waiting for more.
        source.buffer[count++] = 0xFF;
        source.buffer[count++] = JPEG_EOI;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long byteCount)
{
    if (byteCount <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    size_t left = size_t(byteCount);
    while (left > source.bytes_in_buffer)
    {
        left -= source.bytes_in_buffer;
        JpegFillInputBuffer(info);
    }
    source.next_input_byte += left;
    source.bytes_in_buffer -= left;
}

// Runs work with the library's errors jumping back here; false when one did.
bool RunProtected(JpegErrorRecord& errors, void (*work)(void*), void* context)
{
    if (setjmp(errors.jump))
        return false;
    work(context);
    return true;
}

struct HeaderJob
{
    ImageDecoder* decoder;
    jpeg_decompress_struct* info;
    bool accepted;
};

void ReadHeaderWork(void* context)
{
    HeaderJob& job = *static_cast<HeaderJob*>(context);
    jpeg_decompress_struct* info = job.info;
    jpeg_CreateDecompress(info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSourceRecord)));
    JpegSourceRecord& source = *reinterpret_cast<JpegSourceRecord*>(info->src);
    source.manager.init_source = &JpegInitSource;
    source.manager.fill_input_buffer = &JpegFillInputBuffer;
    source.manager.skip_input_data = &JpegSkipInputData;
    source.manager.resync_to_restart = &jpeg_resync_to_restart;
    source.manager.term_source = &JpegTermSource;
    source.reader = job.decoder;
    JpegFillInputBuffer(info);
    job.accepted = jpeg_read_header(info, TRUE) == JPEG_HEADER_OK && info->image_height != 0;
}

struct DecodeJob
{
    jpeg_decompress_struct* info;
    uint8_t* destination;
    size_t rowBytes;
    bool flip;
    J_COLOR_SPACE colorSpace;
    uint32_t components;
    uint32_t width, height;
    bool layoutAccepted; // the output is the header's size in the requested layout
    bool finished;
};

void DecodeWork(void* context)
{
    DecodeJob& job = *static_cast<DecodeJob*>(context);
    jpeg_decompress_struct* info = job.info;
    info->out_color_space = job.colorSpace;
    if (!jpeg_start_decompress(info))
        return;
    job.layoutAccepted = info->output_width == job.width && info->output_height == job.height &&
                         uint32_t(info->output_components) == job.components;
    if (!job.layoutAccepted)
        return;
    while (info->output_scanline < info->output_height)
    {
        const JDIMENSION line = info->output_scanline;
        JSAMPROW row = job.destination + job.rowBytes * (job.flip ? job.height - 1 - line : line);
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return;
    }
    jpeg_finish_decompress(info);
    job.finished = true;
}

// The layouts the decoder writes and the library's output colour space for each.
const TextureFormat kFormats[] = {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGR24,
                                  kTexFormatBGRA32};
const J_COLOR_SPACE kColorSpaces[] = {JCS_RGB, JCS_EXT_RGBA, JCS_EXT_ARGB, JCS_EXT_BGR, JCS_EXT_BGRA};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);
static_assert(kFormatCount == sizeof(kColorSpaces) / sizeof(kColorSpaces[0]));
} // namespace

JpegDecoder::~JpegDecoder()
{
    ReleaseLibraryState();
}

void JpegDecoder::ReleaseLibraryState()
{
    jpeg_decompress_struct* info = static_cast<jpeg_decompress_struct*>(m_LibraryState);
    if (info != nullptr)
    {
        // Safe also when the decompressor's creation failed: it then owns no memory yet.
        jpeg_destroy_decompress(info);
        delete info;
    }
    delete static_cast<JpegErrorRecord*>(m_LibraryInfo);
    m_LibraryState = nullptr;
    m_LibraryInfo = nullptr;
}

void JpegDecoder::ReadHeader()
{
    ReleaseLibraryState();
    m_Failed = false;
    jpeg_decompress_struct* info = new (std::nothrow) jpeg_decompress_struct();
    JpegErrorRecord* errors = new (std::nothrow) JpegErrorRecord();
    m_LibraryState = info;
    m_LibraryInfo = errors;
    if (info == nullptr || errors == nullptr)
    {
        TEVRA_LOG_ERROR("Could not decode JPEG data: out of memory for the decompressor.");
        SetFailed();
        ReleaseLibraryState();
        return;
    }
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = &JpegErrorExit;
    errors->manager.output_message = &JpegOutputMessage;

    HeaderJob job{this, info, false};
    const bool returned = RunProtected(*errors, &ReadHeaderWork, &job);
    if (!returned || !job.accepted)
    {
        // A library error has logged its message already.
        if (returned)
            TEVRA_LOG_ERROR("Could not decode JPEG data: its header describes no image.");
        SetFailed();
        ReleaseLibraryState();
        return;
    }
    m_Width = info->image_width;
    m_Height = info->image_height;
}

void JpegDecoder::Decode(void* destination, size_t rowBytes, bool flip, TextureFormat format)
{
    if (!m_Failed)
    {
        if (m_LibraryState == nullptr)
        {
            TEVRA_LOG_ERROR("Could not decode JPEG data: no header has been read.");
            SetFailed();
        }
        else if (CheckDecodeTarget(destination, rowBytes, format, "JPEG", kFormats, kFormatCount))
        {
            DecodeJob job{static_cast<jpeg_decompress_struct*>(m_LibraryState),
                          static_cast<uint8_t*>(destination),
                          rowBytes,
                          flip,
                          JCS_RGB,
                          0,
                          m_Width,
                          m_Height,
                          true,
                          false};
            job.colorSpace = kColorSpaces[std::find(kFormats, kFormats + kFormatCount, format) - kFormats];
            job.components = GetBytesPerPixelForTextureFormat(format);
            const bool returned = RunProtected(*static_cast<JpegErrorRecord*>(m_LibraryInfo), &DecodeWork, &job);
            if (returned && !job.finished)
                TEVRA_LOG_ERROR("Could not decode JPEG data: %s.",
                                job.layoutAccepted ? "the decompressor stopped before the last row"
                                                   : "the decompressor's output differs from its header");
            if (!returned || !job.finished)
                SetFailed();
        }
    }
    // Each decompression is used once, whatever its outcome.
    ReleaseLibraryState();
}
