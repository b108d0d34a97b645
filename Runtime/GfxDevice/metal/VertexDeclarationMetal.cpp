#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Allocator/MemoryMacros.h"

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return TEVRA_NEW_ALIGNED(VertexDeclarationMetal, kMemGfxDevice, 8)(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // A null declaration reaches the free routine too, which ignores it.
    TEVRA_DELETE(declaration, kMemGfxDevice);
}
