/*
 * Builds and frees the declarations for the base cache, using kMemGfxDevice on both sides so that
 * allocation and release match.
 */
#include "Runtime/GfxDevice/NullVertexDeclarationCache.h"
#include "Runtime/Allocator/MemoryMacros.h"

VertexDeclaration* NullVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    ++m_Created;
    return TEVRA_NEW(NullVertexDeclaration, kMemGfxDevice)(layout);
}

void NullVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TEVRA_DELETE(declaration, kMemGfxDevice);
}
