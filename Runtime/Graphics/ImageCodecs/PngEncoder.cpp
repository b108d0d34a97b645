#include "Runtime/Graphics/ImageCodecs/PngEncoder.h"
#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The largest side written; libpng allows more, but no picture of ours comes near it, and the
// encoder's sizes stay far from overflow.
const uint32_t kMaxPngSide = 65535;
} // namespace

namespace
{
void AppendBytes(png_structp png, png_bytep data, size_t count)
{
    std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + count);
}

void FlushNothing(png_structp) {}

void ReportError(png_structp png, png_const_charp message)
{
    TEVRA_LOG_ERROR("PNG encoding failed: %s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here: the frames in between hold no object with a
// destructor (the row pointers and the output live in the caller).
bool WriteRows(png_structp png, png_infop info, uint32_t width, uint32_t height, png_bytep* rows,
               std::vector<uint8_t>& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, &AppendBytes, &FlushNothing);
    // No gamma or colour-space chunk: the bytes are what was drawn, and a reader shows them as is.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}
} // namespace

bool EncodePngRGBA32(const uint8_t* rgba, uint32_t width, uint32_t height, size_t rowBytes, std::vector<uint8_t>& out)
{
    out.clear();
    FAIL_IF_V(rgba == nullptr, false, "PNG encoding: no pixels");
    FAIL_IF_V(width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide, false,
              "PNG encoding: a size of %u x %u is refused", width, height);
    FAIL_IF_V(rowBytes < size_t(width) * 4, false, "PNG encoding: rows of %zu bytes do not hold %u pixels", rowBytes,
              width);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &ReportError, &IgnoreWarning);
    FAIL_IF_V(png == nullptr, false, "PNG encoding: the library could not start");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        TEVRA_LOG_ERROR("PNG encoding: the library could not start");
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + rowBytes * y);
    const bool written = WriteRows(png, info, width, height, rows.data(), out);
    png_destroy_write_struct(&png, &info);
    if (!written)
        out.clear();
    return written;
}

bool WritePngFileRGBA32(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height, size_t rowBytes)
{
    FAIL_IF_V(path == nullptr || path[0] == '\0', false, "PNG writing: no file path");
    std::vector<uint8_t> file;
    if (!EncodePngRGBA32(rgba, width, height, rowBytes, file))
        return false;
    const std::string temporary = std::string(path) + ".part";
    FILE* stream = fopen(temporary.c_str(), "wb");
    FAIL_IF_V(stream == nullptr, false, "PNG writing: cannot create '%s': %s", temporary.c_str(), strerror(errno));
    const bool written = fwrite(file.data(), 1, file.size(), stream) == file.size();
    const bool closed = fclose(stream) == 0;
    if (!written || !closed || rename(temporary.c_str(), path) != 0)
    {
        TEVRA_LOG_ERROR("PNG writing: cannot write '%s': %s", path, strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
