#pragma once
// PNG or JPEG bytes in memory loaded into a 2D texture: the texture takes the picture's size
// (JPEG as RGB24, PNG as ARGB32, rows bottom-up), keeps its mip chain when it has one, and is
// uploaded. Data that cannot be decoded makes it the 8 x 8 error picture.
//
//   if (!LoadImageIntoTexture(*texture, bytes, byteCount))
//       ...   // the texture could not take even the error picture
//
// Main thread (the texture is uploaded).
#include <cstddef>

class Texture2D;

// True once the texture holds the picture or the error picture; false (logged) when the texture
// refused both sizes.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t byteCount);
