#pragma once
// Test helper for sources that see engine textures but not the OpenGL ES headers (whose texture
// dimension names clash with the engine's): the RGBA8 bytes of one level of the device texture
// an engine texture ID names, read on the installed real OpenGL ES device; empty when the ID
// names no device texture.
#include <cstdint>
#include <vector>

std::vector<uint8_t> ReadDeviceTextureLevelGLES(uint32_t textureID, int level, int width, int height);
