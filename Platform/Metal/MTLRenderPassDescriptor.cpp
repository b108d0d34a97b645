#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLTexture.h"

MTLRenderPassAttachment& MTLRenderPassAttachment::operator=(const MTLRenderPassAttachment& other)
{
    if (this == &other)
        return *this;
    setTexture(other.m_Texture);
    setResolveTexture(other.m_ResolveTexture);
    level = other.level;
    slice = other.slice;
    depthPlane = other.depthPlane;
    resolveLevel = other.resolveLevel;
    resolveSlice = other.resolveSlice;
    resolveDepthPlane = other.resolveDepthPlane;
    loadAction = other.loadAction;
    storeAction = other.storeAction;
    clearColor = other.clearColor;
    clearDepth = other.clearDepth;
    depthResolveFilter = other.depthResolveFilter;
    clearStencil = other.clearStencil;
    return *this;
}

MTLRenderPassAttachment::~MTLRenderPassAttachment()
{
    MTLRelease(m_Texture);
    MTLRelease(m_ResolveTexture);
}

void MTLRenderPassAttachment::setTexture(MTLTexture* value)
{
    MTLAssign(m_Texture, value);
}

void MTLRenderPassAttachment::setResolveTexture(MTLTexture* value)
{
    MTLAssign(m_ResolveTexture, value);
}

MTLRenderPassDescriptor* MTLRenderPassDescriptor::renderPassDescriptor()
{
    return NSAutorelease(new MTLRenderPassDescriptor());
}

MTLRenderPassDescriptor* MTLRenderPassDescriptor::copy() const
{
    MTLRenderPassDescriptor* copy = new MTLRenderPassDescriptor();
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
        copy->colorAttachments[i] = colorAttachments[i];
    copy->depthAttachment = depthAttachment;
    copy->stencilAttachment = stencilAttachment;
    copy->renderTargetArrayLength = renderTargetArrayLength;
    copy->renderTargetWidth = renderTargetWidth;
    copy->renderTargetHeight = renderTargetHeight;
    copy->setVisibilityResultBuffer(m_VisibilityResultBuffer);
    return copy;
}

MTLRenderPassDescriptor::~MTLRenderPassDescriptor()
{
    MTLRelease(m_VisibilityResultBuffer);
}

void MTLRenderPassDescriptor::setVisibilityResultBuffer(MTLBuffer* buffer)
{
    MTLAssign(m_VisibilityResultBuffer, buffer);
}
