/*
 * Creates and frees the cache's declarations, using the same memory label for both so that each
 * allocation is matched on release.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return TEVRA_NEW(VertexDeclarationGLES, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration != nullptr)
        TEVRA_DELETE(declaration, kMemGfxDevice);
}
