/*
 * Tests a format number against four closed ranges, so 12 passes and 13 fails.
 */
#include "Runtime/Export/GraphicsFormatUtilityBindings.h"

bool GraphicsFormatUtility_IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 53) ||
           (format >= 64 && format <= 71);
}
