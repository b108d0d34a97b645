/*
 * Encodes PNG and JPEG files into byte vectors through the C interfaces of libpng and libjpeg.
 * Each encoder is split in three: the public function owns the vectors and library structures, a
 * Run function sets the jump target, and a Work function makes the library calls. An error jumps
 * from Work back into Run, which answers false, and the public function then cleans up and returns
 * an empty vector. MakeTestPattern supplies rows to feed them.
 */
#include "Runtime/Testing/ImageEncoding.h"
#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

// Both libraries report errors by a long jump: the frames between the setjmp and the library
// call hold no object with a destructor.
namespace
{
void PngWrite(png_structp png, png_bytep data, size_t count)
{
    std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + count);
}

// Nothing is buffered, but the function must exist: given null, libpng may fall back to its own
// flush, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// Plain pointers to what EncodePng owns, so that a jump out of PngWork skips no destructor.
struct PngJob
{
    const PngImageDescription* description;
    png_structp png;
    png_infop info;
    std::vector<uint8_t>* out;
    png_bytep* rows;
};

void PngWork(PngJob& job)
{
    const PngImageDescription& d = *job.description;
    png_set_write_fn(job.png, job.out, &PngWrite, &PngFlush);
    png_set_IHDR(job.png, job.info, d.width, d.height, d.bitDepth, d.colorType,
                 d.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!d.palette.empty())
    {
        png_color colors[256];
        // Whole triples only, and no more than the table holds: 7 bytes give 2 colours and the
        // last byte is ignored.
        const size_t count = d.palette.size() / 3 > 256 ? 256 : d.palette.size() / 3;
        for (size_t i = 0; i < count; ++i)
            colors[i] = {d.palette[i * 3], d.palette[i * 3 + 1], d.palette[i * 3 + 2]};
        png_set_PLTE(job.png, job.info, colors, int(count));
    }
    if (!d.paletteAlpha.empty())
        png_set_tRNS(job.png, job.info, d.paletteAlpha.data(), int(d.paletteAlpha.size()), nullptr);
    if (d.gamma > 0.0)
        png_set_gAMA(job.png, job.info, d.gamma);
    png_write_info(job.png, job.info);
    // Depends on the header set above: 3 RGB pixels of 8 bits take 9 bytes, 5 grey pixels of 1 bit
    // take 1.
    const size_t rowBytes = png_get_rowbytes(job.png, job.info);
    // png_error does not return; it jumps to RunPng before any row pointer could reach past the
    // data.
    if (d.rows.size() < rowBytes * d.height)
        png_error(job.png, "too few row bytes");
    for (uint32_t y = 0; y < d.height; ++y)
        job.rows[y] = const_cast<png_bytep>(d.rows.data() + rowBytes * y);
    // Makes the passes of an interlaced picture itself, so the rows are given whole in either
    // case.
    png_write_image(job.png, job.rows);
    png_write_end(job.png, nullptr);
}

// The frame that called setjmp must still be active when the library jumps, so the work runs
// inside this function.
bool RunPng(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    PngWork(job);
    return true;
}

struct JpegErrors
{
    // Must stay the first member: JpegErrorExit casts the library's pointer to the manager back to
    // the whole structure.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Replaces the library's default handler, which would end the process. It must not return to its
// caller.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

struct JpegJob
{
    jpeg_compress_struct* info;
    const uint8_t* rows;
    uint32_t width, height;
    int components, quality;
    bool progressive;
    unsigned char* buffer;
    unsigned long size;
};

void JpegWork(JpegJob& job)
{
    jpeg_compress_struct* info = job.info;
    jpeg_create_compress(info);
    // With a null buffer and size 0 the library allocates the memory and enlarges it as needed;
    // finishing stores the final address and length in the job.
    jpeg_mem_dest(info, &job.buffer, &job.size);
    info->image_width = job.width;
    info->image_height = job.height;
    info->input_components = job.components;
    info->in_color_space = job.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads the input colour space, so that is set first; quality and sampling come after, or the
    // defaults would overwrite them.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, job.quality, TRUE);
    // The defaults halve the chroma of an RGB picture in both directions; factors of 1 keep every
    // component at full size.
    for (int i = 0; i < info->num_components; ++i)
    {
        info->comp_info[i].h_samp_factor = 1;
        info->comp_info[i].v_samp_factor = 1;
    }
    if (job.progressive)
        jpeg_simple_progression(info);
    jpeg_start_compress(info, TRUE);
    // The library advances next_scanline with each row written. For 5 RGB pixels per row, row 2
    // starts at byte 30.
    while (info->next_scanline < info->image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(job.rows + size_t(info->next_scanline) * job.width * job.components);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
}

bool RunJpeg(JpegErrors& errors, JpegJob& job)
{
    if (setjmp(errors.jump))
        return false;
    JpegWork(job);
    return true;
}
} // namespace

std::vector<uint8_t> EncodePng(const PngImageDescription& description)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return out;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(description.height);
    PngJob job{&description, png, info, &out, rows.data()};
    const bool written = info != nullptr && RunPng(job);
    // Runs after success and failure alike, and accepts an info structure that could not be made.
    png_destroy_write_struct(&png, &info);
    // Bytes written before an error are dropped, so a caller never gets a partial file.
    if (!written)
        out.clear();
    return out;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, uint32_t width, uint32_t height, int components, int quality,
                                bool progressive)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    // The error manager must be in place before jpeg_create_compress, which can already report an
    // error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegErrorExit;
    JpegJob job{&info, rows, width, height, components, quality, progressive, nullptr, 0};
    const bool written = RunJpeg(errors, job);
    std::vector<uint8_t> out;
    if (written)
        out.assign(job.buffer, job.buffer + job.size);
    jpeg_destroy_compress(&info);
    free(job.buffer);
    return out;
}

std::vector<uint8_t> MakeTestPattern(uint32_t width, uint32_t height, int channels)
{
    // Smooth ramps (JPEG keeps them closely), a different one in each channel.
    std::vector<uint8_t> rows(size_t(width) * height * channels);
    const uint32_t w = width == 0 ? 1 : width, h = height == 0 ? 1 : height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // In a 64 x 32 picture, pixel (32, 16) gets 120, 120, 170 and 180.
            const uint32_t values[4] = {20 + x * 200 / w, 20 + y * 200 / h, 90 + x * 80 / w + y * 80 / h,
                                        250 - x * 100 / w - y * 40 / h};
            // Channels past the fourth repeat the first ones: channel 4 equals channel 0.
            for (int c = 0; c < channels; ++c)
                rows[(size_t(y) * width + x) * channels + c] = uint8_t(values[c & 3]);
        }
    return rows;
}
