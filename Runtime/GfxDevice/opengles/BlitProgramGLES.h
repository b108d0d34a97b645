#pragma once
// A small GL program that draws one texture over the bound target with one triangle covering
// it: copies between surfaces and the platform's present use it.
//
//   BlitProgramGLES blit;
//   blit.Init(api, state, 1, false);                  // once; later calls keep the program
//   blit.DrawRegion(api, state, viewport, 256, 256, id, 0, 0, 128, 128);
//   blit.Release(api);
#include <cstdint>
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class DeviceStateGLES;
struct DeviceBlendStateGLES;
struct DeviceDepthStateGLES;
struct DeviceRasterStateGLES;
struct DeviceStencilStateGLES;
typedef uint32_t TextureID;

// The GLSL texts of the blit program at a context level: variant 0 writes opaque colour,
// variant 1 the texture's alpha; convertToSRGB encodes linear colour (where the driver cannot
// skip sRGB decoding).
struct BlitProgramSourceGLES
{
    char vertex[1024];
    char fragment[2048];
};
void BuildBlitProgramSourceGLES(int level, int variant, bool convertToSRGB, BlitProgramSourceGLES& out);

class BlitProgramGLES
{
public:
    // False (logged) when the program does not compile or link.
    bool Init(ApiGLES& api, DeviceStateGLES& state, int variant, bool convertToSRGB);
    void Release(ApiGLES& api);
    bool IsReady() const { return m_Program != 0; }
    // Draws texture over the bound target with the texture coordinates' offset and scale. An ID
    // without a GL texture (or out of the map's range, logged by the map) draws nothing.
    bool Draw(ApiGLES& api, DeviceStateGLES& state, TextureID texture, const float uvOffsetAndScale[4]);
    // The region (x, y, width, height) of a source of that size, drawn over (0, 0, width, height)
    // of the bound target; viewport and scissor are put back afterwards.
    bool DrawRegion(ApiGLES& api, DeviceStateGLES& state, int sourceWidth, int sourceHeight, TextureID texture, int x,
                    int y, int width, int height);
    GLuint GetProgram() const { return m_Program; }

private:
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLuint m_Sampler = 0;
    GLint m_TexLocation = -1;
    GLint m_UVLocation = -1;
    const DeviceBlendStateGLES* m_Blend = nullptr;
    const DeviceDepthStateGLES* m_Depth = nullptr;
    const DeviceRasterStateGLES* m_Raster = nullptr;
    const DeviceStencilStateGLES* m_Stencil = nullptr;
};
