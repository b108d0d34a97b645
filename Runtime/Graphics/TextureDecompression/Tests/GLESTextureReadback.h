#pragma once
// Test support: decodes compressed texture blocks through the current OpenGL ES context (Mesa's
// own decoders): the blocks upload as a compressed texture, every texel is fetched into an RGBA8
// framebuffer of the texture's size and read back.
#include <cstdint>
#include <string>
#include <vector>

// rgba receives width x height texels (r, g, b, a bytes), row 0 first. False with a reason
// when the driver refuses the format or a step fails.
bool ReadBackCompressedTexture(unsigned internalFormat, int width, int height, const std::vector<uint8_t>& blocks,
                               std::vector<uint8_t>& rgba, std::string& failure);
