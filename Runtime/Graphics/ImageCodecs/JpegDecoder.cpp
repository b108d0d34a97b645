#include "Runtime/Graphics/ImageCodecs/JpegDecoder.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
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
    void (*standardEmit)(j_common_ptr, int);
    bool dataRanOut; // the entropy-coded data ended at the end-of-image marker
};

// Allocated from the decompressor's permanent pool. Two bytes beyond the input buffer hold the
// end-of-image marker appended after a short read, also after one byte short of a full buffer.
struct JpegSourceRecord
{
    jpeg_source_mgr manager;
    ImageDecoder* reader;
    // Where the appended end-of-image marker starts in the buffer, once the input has ended.
    const JOCTET* appendedEnd;
    JOCTET buffer[JpegDecoder::kInputBufferSize + 2];
};

void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    TEVRA_LOG_ERROR("Could not decode JPEG data: %s.", message);
    longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

// A warning that the entropy-coded data hit a marker before it was done, when the marker is the
// end of the image (the file's own or the one appended after the input ended): the image data
// ends early, and the library fills the rest with zeros. Every message then goes on to the
// library's own handling.
void JpegEmitMessage(j_common_ptr info, int level)
{
    JpegErrorRecord& errors = *reinterpret_cast<JpegErrorRecord*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER && info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->unread_marker == JPEG_EOI)
        errors.dataRanOut = true;
    errors.standardEmit(info, level);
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
    source.appendedEnd = nullptr;
    if (count < JpegDecoder::kInputBufferSize)
    {
        // Truncated data ends the image here rather than leaving the library waiting for more.
        source.appendedEnd = source.buffer + count;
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
    source.appendedEnd = nullptr;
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
    const JpegErrorRecord& errors = *reinterpret_cast<const JpegErrorRecord*>(info->err);
    while (info->output_scanline < info->output_height)
    {
        // The rows past a cut would be the library's filling, not the picture.
        if (errors.dataRanOut)
            return;
        const JDIMENSION line = info->output_scanline;
        JSAMPROW row = job.destination + job.rowBytes * (job.flip ? job.height - 1 - line : line);
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return;
    }
    jpeg_finish_decompress(info);
    job.finished = !errors.dataRanOut;
}

// The fewest entropy-coded bits that can fill the image the header describes; 0 where none is
// known. Huffman codes are at least a bit long: a block of a sequential file takes a DC code and
// an end-of-block (or coefficient) code, for every component; the first scan of a progressive
// file, when it is a DC scan, a DC code for each block of its components. Arithmetic coding can
// spend far less than a bit on a block, and an AC scan can end thousands of blocks with one code.
uint64_t MinimumEntropyCodedBits(const jpeg_decompress_struct& info)
{
    if (info.arith_code)
        return 0;
    uint64_t blocks = 0;
    if (!info.progressive_mode)
    {
        for (int c = 0; c < info.num_components; ++c)
            blocks += uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
        return blocks * 2;
    }
    if (info.Ss != 0)
        return 0;
    for (int c = 0; c < info.comps_in_scan; ++c)
        blocks += uint64_t(info.cur_comp_info[c]->width_in_blocks) * info.cur_comp_info[c]->height_in_blocks;
    return blocks;
}

// The input bytes after the first scan's header: those left in the source's buffer (short of the
// appended end marker) and those the reader has still to give; kUnknownInputLeft when it does
// not tell.
uint64_t InputLeftAfterHeader(const jpeg_decompress_struct& info, uint64_t readerLeft)
{
    if (readerLeft == ImageDecoder::kUnknownInputLeft)
        return readerLeft;
    const JpegSourceRecord& source = *reinterpret_cast<const JpegSourceRecord*>(info.src);
    const JOCTET* end = source.manager.next_input_byte + source.manager.bytes_in_buffer;
    if (source.appendedEnd != nullptr)
        end = std::max(source.manager.next_input_byte, std::min(end, source.appendedEnd));
    return readerLeft + uint64_t(end - source.manager.next_input_byte);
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
    errors->standardEmit = errors->manager.emit_message;
    errors->manager.emit_message = &JpegEmitMessage;
    errors->dataRanOut = false;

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
    // Refused before anyone sizes a picture by the header: an image its data cannot fill.
    const uint64_t neededBits = MinimumEntropyCodedBits(*info);
    const uint64_t left = InputLeftAfterHeader(*info, GetKnownInputLeft());
    if (left != kUnknownInputLeft && neededBits != 0 && left < (neededBits + 7) / 8)
    {
        TEVRA_LOG_ERROR("Could not decode JPEG data: %u x %u pixels need at least %llu bytes of image data, but "
                        "only %llu follow its header.",
                        unsigned(info->image_width), unsigned(info->image_height),
                        static_cast<unsigned long long>((neededBits + 7) / 8), static_cast<unsigned long long>(left));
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
            JpegErrorRecord& errors = *static_cast<JpegErrorRecord*>(m_LibraryInfo);
            const bool returned = RunProtected(errors, &DecodeWork, &job);
            if (returned && !job.finished)
                TEVRA_LOG_ERROR("Could not decode JPEG data: %s.",
                                errors.dataRanOut     ? "the data ends inside its image data"
                                : job.layoutAccepted ? "the decompressor stopped before the last row"
                                                      : "the decompressor's output differs from its header");
            if (!returned || !job.finished)
                SetFailed();
        }
    }
    // Each decompression is used once, whatever its outcome.
    ReleaseLibraryState();
}
