/* Rasterises a TrueType font into the interface's grid atlas: 16 x 16 square cells from the space
 * (32) on, each glyph white with its coverage as alpha, centred on its advance in its cell and
 * standing on a common baseline. Written as an RGBA PNG.
 *
 *   font_atlas <font.ttf> <cell pixels> <out.png>
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kAtlasGrid = 16, kAtlasFirst = 32 };

static int write_atlas(const char* path, const unsigned char* rgba, int size)
{
    FILE* out = fopen(path, "wb");
    if (out == NULL)
    {
        fprintf(stderr, "font_atlas: cannot write '%s'\n", path);
        return 0;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        fprintf(stderr, "font_atlas: libpng failed on '%s'\n", path);
        fclose(out);
        return 0;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, (png_bytep)(rgba + (size_t)y * size * 4));
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    fclose(out);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: font_atlas <font.ttf> <cell pixels> <out.png>\n");
        return 2;
    }
    const int cell = atoi(argv[2]);
    if (cell < 8 || cell > 256)
    {
        fprintf(stderr, "font_atlas: the cell size must be 8 to 256 pixels\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0)
    {
        fprintf(stderr, "font_atlas: cannot open the font '%s'\n", argv[1]);
        return 1;
    }
    /* The em so that ascender to descender fills the cell, the baseline below the ascender. */
    const double span = (double)(face->ascender - face->descender) / face->units_per_EM;
    const int em = (int)(cell / span);
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)em);
    const int baseline = (int)(cell * (double)face->ascender / (face->ascender - face->descender) + 0.5);

    const int size = cell * kAtlasGrid;
    unsigned char* rgba = calloc((size_t)size * size, 4);
    if (rgba == NULL)
        return 1;
    for (int i = 0; i < kAtlasGrid * kAtlasGrid; ++i)
    {
        const unsigned long code = (unsigned long)(kAtlasFirst + i);
        /* Printable ASCII and Latin-1 only; the controls 127 to 159 and the cells past 255 stay empty. */
        if (code == 127 || (code >= 128 && code < 160) || code > 255)
            continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const int cellX = (i % kAtlasGrid) * cell;
        const int cellY = (i / kAtlasGrid) * cell;
        const int advance = (int)(glyph->advance.x >> 6);
        const int left = cellX + (cell - advance) / 2 + glyph->bitmap_left;
        const int top = cellY + baseline - glyph->bitmap_top;
        for (unsigned int row = 0; row < glyph->bitmap.rows; ++row)
        {
            for (unsigned int column = 0; column < glyph->bitmap.width; ++column)
            {
                const int x = left + (int)column;
                const int y = top + (int)row;
                if (x < cellX || x >= cellX + cell || y < cellY || y >= cellY + cell)
                    continue;
                unsigned char* pixel = rgba + ((size_t)y * size + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = glyph->bitmap.buffer[row * glyph->bitmap.pitch + column];
            }
        }
    }
    const int written = write_atlas(argv[3], rgba, size);
    free(rgba);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return written ? 0 : 1;
}
