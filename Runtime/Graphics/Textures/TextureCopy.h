#pragma once
// Copies texture contents between two textures of any kind on the device, at four grains (the
// whole texture, one element with all its mips, one element and mip, a rectangle of one element
// and mip), keeping the CPU pixels in step where both textures have them; and converts one
// element into a texture of another format by drawing it into a temporary render texture. An
// element is a 2D array slice, a cube face (0..5), a cube array face (6 x cube + face) or a
// volume's depth slice; 2D textures have one.
//
//   if (!CopyTexture(*source, 0, 2, *destination, 3, 0))   // element 0, mip 2 into element 3
//       ...;                                                // refused, the reason is logged
//
// Main thread (or whatever thread runs command buffers on the main side).
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class Texture;

bool CopyTexture(Texture& source, Texture& destination);
bool CopyTexture(Texture& source, int sourceElement, Texture& destination, int destinationElement);
bool CopyTexture(Texture& source, int sourceElement, int sourceMip, Texture& destination, int destinationElement,
                 int destinationMip);
bool CopyTexture(Texture& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                 Texture& destination, int destinationElement, int destinationMip, int destinationX,
                 int destinationY);
bool ConvertTexture(Texture& source, int sourceElement, Texture& destination, int destinationElement);

// The CPU pixels of an element (null when the texture keeps none, or is of a kind without
// them) and their format. A volume answers its whole buffer: its levels are 3D.
struct TextureReadableData
{
    uint8_t* pixels = nullptr;
    GraphicsFormat format = kFormatNone;
};
TextureReadableData GetTextureReadableData(Texture& texture, int element);
// The format the texture is used in (None for kinds that have none).
GraphicsFormat GetTextureGraphicsFormat(const Texture& texture);

// How the conversion draws: the image effects' blit into a temporary of the render-texture pool.
// Until it is set, conversions are refused after their checks.
struct ConvertTextureBlit
{
    // Draws element sourceElement of the source into a temporary render texture fitting the
    // destination in format (2D, or a cube for cube sources into cubes and cube arrays), with its
    // mips built when the destination has mips; its texture ID, 0 (logged) when it could not.
    // releaseTemporary gives it back.
    uint32_t (*renderIntoTemporary)(Texture& source, int sourceElement, Texture& destination, GraphicsFormat format,
                                    int* temporaryMipCount) = nullptr;
    void (*releaseTemporary)(uint32_t temporaryID) = nullptr;
};
void SetConvertTextureBlit(const ConvertTextureBlit& blit);
const ConvertTextureBlit& GetConvertTextureBlit();
