#pragma once
// The ASTC decoder behind DecompressNativeTextureFormat, over libastcenc: decompress-only
// contexts, one pool per block footprint and profile, so that concurrent decodes never share
// a context.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The block footprint of an ASTC format (LDR or HDR); false for other formats.
bool GetASTCBlockSize(TextureFormat format, int& blockWidth, int& blockHeight);

// Decodes an ASTC image (16-byte blocks, ceil(width / block width) per row) into a destination
// of the target format through the float pixel writer. False when no decoder context could be
// made; nothing is written then.
bool DecompressASTC(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                    const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination);

// Prints the decoder's internal-error line ("ASTCenc: Internal error: File=%s Line=%d\n").
void ASTCInternalError(const char* file, int line);
