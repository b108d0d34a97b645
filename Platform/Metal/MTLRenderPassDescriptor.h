#pragma once
// The attachments of a render pass with what happens to them at its start (load actions) and
// end (store actions, resolves). Attachment records retain the textures set in them.
#include <cstdint>
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLRenderPassTypes.h"
#include "Platform/Metal/MTLStateDescriptors.h"

class MTLBuffer;
class MTLTexture;

struct MTLRenderPassAttachment
{
    MTLRenderPassAttachment() = default;
    MTLRenderPassAttachment(const MTLRenderPassAttachment& other) { *this = other; }
    MTLRenderPassAttachment& operator=(const MTLRenderPassAttachment& other);
    ~MTLRenderPassAttachment();

    void setTexture(MTLTexture* value);
    void setResolveTexture(MTLTexture* value);
    MTLTexture* texture() const { return m_Texture; }
    MTLTexture* resolveTexture() const { return m_ResolveTexture; }

    uint64_t level = 0;
    uint64_t slice = 0;
    uint64_t depthPlane = 0;
    uint64_t resolveLevel = 0;
    uint64_t resolveSlice = 0;
    uint64_t resolveDepthPlane = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    // Colour attachments.
    MTLClearColor clearColor{0.0, 0.0, 0.0, 1.0};
    // The depth attachment.
    double clearDepth = 1.0;
    MTLMultisampleDepthResolveFilter depthResolveFilter = MTLMultisampleDepthResolveFilterSample0;
    // The stencil attachment.
    uint32_t clearStencil = 0;

private:
    MTLTexture* m_Texture = nullptr;
    MTLTexture* m_ResolveTexture = nullptr;
};

class MTLRenderPassDescriptor : public MTLObject
{
public:
    const char* className() const override { return "MTLRenderPassDescriptor"; }
    // A new autoreleased descriptor.
    static MTLRenderPassDescriptor* renderPassDescriptor();
    MTLRenderPassDescriptor* copy() const;

    MTLRenderPassAttachment colorAttachments[kMTLMaxColorAttachments];
    MTLRenderPassAttachment depthAttachment;
    MTLRenderPassAttachment stencilAttachment;
    uint64_t renderTargetArrayLength = 0;
    uint64_t renderTargetWidth = 0;
    uint64_t renderTargetHeight = 0;

    ~MTLRenderPassDescriptor() override;
    void setVisibilityResultBuffer(MTLBuffer* buffer);
    MTLBuffer* visibilityResultBuffer() const { return m_VisibilityResultBuffer; }

private:
    MTLBuffer* m_VisibilityResultBuffer = nullptr;
};

// Class-table entries for the attachment descriptor classes (the back end only looks them up).
class MTLRenderPassAttachmentDescriptor : public MTLObject
{
public:
    const char* className() const override { return "MTLRenderPassAttachmentDescriptor"; }
    MTLRenderPassAttachment values;
};
class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    const char* className() const override { return "MTLRenderPassColorAttachmentDescriptor"; }
};
class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    const char* className() const override { return "MTLRenderPassDepthAttachmentDescriptor"; }
};
class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    const char* className() const override { return "MTLRenderPassStencilAttachmentDescriptor"; }
};
