#pragma once
// Putting pixel data into a larger image than it came from: block-compressed data goes block row
// by block row into the larger block grid (the rest zeroed), uncompressed data repeats its last
// column and row into the extra area.
//
//   CopyCompressedImagePadded(kTexFormatDXT1, blocks, 4, 4, padded, 8, 8, true);
//   ExtendImageEdges(pixels, 64, 64, 64 * 4, kTexFormatRGBA32, 50, 40);
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class ImageReference;

// Block side in pixels: 5, 6, 8, 10 or 12 for the ASTC formats of that footprint (LDR and HDR),
// 4 for every other format.
int GetCompressedBlockDimension(TextureFormat format);

// Copies the source's block rows into the top of a destination block grid at least as large in
// both directions; with zeroFill the blocks right of and below the source are zeroed. Refused
// with an error, nothing written, for a destination smaller than the source, a size not above 0,
// a format that is not a row-major block grid (uncompressed, crunched or PVRTC, whose blocks lie
// in Morton order) or a null pointer.
bool CopyCompressedImagePadded(TextureFormat format, const void* source, int sourceWidth, int sourceHeight,
                               void* destination, int destinationWidth, int destinationHeight, bool zeroFill);

// Fills the part of an uncompressed image outside its used top-left rectangle: the columns right
// of it repeat its last column, the rows below it its last row (the corner takes the corner pixel).
// Refused with an error, nothing written, when the used size is not inside the image, the format
// has no whole bytes per pixel or a row does not fit the row bytes (negative: rows run backwards).
bool ExtendImageEdges(void* pixels, int width, int height, int rowBytes, TextureFormat format, int usedWidth,
                      int usedHeight);
// The same over a view's pixels, size, row bytes and format.
bool ExtendImageEdges(const ImageReference& image, int usedWidth, int usedHeight);
