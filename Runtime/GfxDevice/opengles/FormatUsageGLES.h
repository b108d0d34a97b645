#pragma once
// What an OpenGL ES driver can do with each GraphicsFormat: one usage word per format (bits of
// FormatUsage: sampling, filtering, sparse, rendering, blending, image load and store), from the
// context level, the driver's extensions (unless clamped) and a few probed facts.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

struct GraphicsCaps;

// The usage words for the level recorded in caps.glesCaps.contextLevel, reading its forceClamped,
// isAmd and isIntel, the depth-texture and shadow-sampler flags and the extension set. Then
// sampleable formats gain the bits of the format lists they are on (6, 7, set pixels) and
// renderable ones the read-pixels bit.
void BuildFormatUsageGLES(const GraphicsCaps& caps, uint32_t usage[kGraphicsFormatCount]);
// The words of the table alone for one format (no list bits), for tests.
uint32_t GetFormatUsageWordGLES(const GraphicsCaps& caps, int format);
