#pragma once
// The texture a movie's pictures are drawn from: each new picture (BGRA colour, or 16-bit float
// depth) is written into one 2D texture of the engine (made on first use, remade when the size or
// the format changes) and uploaded through the graphics device. Main thread only.
#include <cstdint>

class CVPixelBuffer;
class Texture2D;

struct CMVideoSampling
{
    Texture2D* cvTextureCacheTexture = nullptr;
    CVPixelBuffer* cvImageBuffer = nullptr; // the picture held (a reference)
};

void VideoSamplingInit(CMVideoSampling* sampling);
// Holds the picture and uploads it; answers the texture, or null for a format other than BGRA and
// 'hdep' (printed with its four characters) or a picture short of its bytes. width and height
// receive the picture's size.
Texture2D* CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CVPixelBuffer* image, uint32_t* width, uint32_t* height);
Texture2D* VideoSamplingCurrentTexture(const CMVideoSampling* sampling);
void VideoSamplingRelease(CMVideoSampling* sampling);
