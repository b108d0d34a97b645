#pragma once
// Test helper: the RGBA8 bytes of one level of a GL texture (or one layer of it), read through a
// framebuffer of its own; the call layer's framebuffer binding is restored afterwards.
//
//   std::vector<uint8_t> pixels = ReadTextureLevelGLES(api, name, GL_TEXTURE_2D, 2, 64, 16);
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

std::vector<uint8_t> ReadTextureLevelGLES(ApiGLES& api, GLuint texture, GLenum target, int level, int width,
                                          int height, int layer = 0);
// The bound draw framebuffer's colour 0, depth or stencil at one pixel.
std::vector<uint8_t> ReadBoundColorGLES(ApiGLES& api, int x, int y, int width, int height);
// Occurrences of fragment in text.
int CountOccurrences(const std::string& text, const std::string& fragment);
