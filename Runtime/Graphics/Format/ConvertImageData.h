#pragma once
// Converting pixel data from one graphics format into another: block-compressed sources are
// decoded in software, uncompressed ones copied slice by slice with format conversion.
//
//   if (!ConvertImageData(kFormatRGBA_ETC2_UNorm, blocks, kFormatRGBA8_UNorm, pixels, 64 * 4, 64, 64, 1))
//       ... // nothing usable was written: do not upload pixels
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Converts slices images of width x height from srcData (rows packed for srcFormat) into dstData
// (rows dstRowBytes apart, each slice following the previous one's last row). A compressed source is decoded as
// one image with tightly packed destination rows; the slice count is not used then. False when
// the decoder refuses the source (DXT, BC, signed EAC) or when either format is not one whose
// pixels can be copied: the destination is not written and must not be used.
bool ConvertImageData(GraphicsFormat srcFormat, const void* srcData, GraphicsFormat dstFormat, void* dstData,
                      int dstRowBytes, int width, int height, int slices);
