#pragma once
// The formats render textures are created with: the colour format for a render texture format and
// read-write mode, and the depth-stencil format for a depth buffer kind.
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Read-write modes of a render texture: 0 follows the project's colour space, 1 linear, 2 sRGB.
enum RenderTextureReadWrite : int
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, int readWrite);

// Depth buffer kinds: 0 none, 2 depth with stencil; any other kind takes the smallest depth the
// device renders. The first supported format of the kind's list, or None.
GraphicsFormat GetSupportedDepthStencilFormat(int depthKind);
