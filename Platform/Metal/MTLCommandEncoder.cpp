/*
 * Records the messages sent to render, compute and blit encoders as text and carries out a few of
 * them on the CPU. A call typically checks its arguments, logs itself through Log, and only if
 * that succeeds changes the encoder's state or hands a closure to the command buffer with AddWork.
 * The closures run later on a worker, so they hold references to the objects they touch. A render
 * encoder queues its clears when it is made and its resolves when it ends; of the draws between
 * them, only textured quads produce pixels. Compute dispatches are logged and not run.
 */
#include "Platform/Metal/MTLCommandEncoder.h"
#include <cstdio>
#include <string>
#include <algorithm>
#include <cstring>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFence.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLPixelFormatLayout.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTextureQuad.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Keeps a resource alive until the worker ran the work that reads or writes it.
struct RetainedResource
{
    // Null is allowed and holds nothing, so the retain and the release both test for it.
    explicit RetainedResource(NSObject* object) : m_Object(object)
    {
        if (m_Object != nullptr)
            m_Object->retain();
    }
    // std::function needs a callable that can be copied, so whatever a closure captures must be
    // copyable too. Every copy takes its own reference here and gives it back in its destructor,
    // which keeps the count balanced however often the closure is copied. No move constructor is
    // declared, so moving a closure copies this member as well.
    RetainedResource(const RetainedResource& other) : RetainedResource(other.m_Object) {}
    // The default assignment would copy the bare pointer without retaining it and lose the old
    // reference unreleased, so it is deleted.
    RetainedResource& operator=(const RetainedResource&) = delete;
    ~RetainedResource()
    {
        if (m_Object != nullptr)
            m_Object->release();
    }
    NSObject* m_Object;
};

// Fills one mip level of one slice with the clear value by packing a single texel and copying it
// over the whole image, sample by sample. kind tells which attachment is meant: 0 for colour, 1
// for depth, 2 for stencil. It matters only for the combined depth-stencil format, where both
// attachments can name the same texture. Attachments that load their contents or don't care are
// left alone.
void ClearAttachment(const MTLRenderPassAttachment& attachment, int kind)
{
    MTLTexture* texture = attachment.texture();
    if (texture == nullptr || attachment.loadAction != MTLLoadActionClear)
        return;
    uint8_t* image = texture->imageMemory(attachment.level, attachment.slice);
    if (image == nullptr)
        return; // memoryless: the clear lives only in tile memory
    const MTLPixelFormat format = texture->pixelFormat();
    const double color[4] = {attachment.clearColor.red, attachment.clearColor.green, attachment.clearColor.blue,
                             attachment.clearColor.alpha};
    uint8_t texel[16];
    // The size comes back with the packed bytes and is the step from one sample to the next; a
    // size of 0 leaves the texture as it is.
    const uint32_t bytes = MTLPackClearValue(format, color, attachment.clearDepth, attachment.clearStencil, texel);
    if (bytes == 0)
        return;
    // On a combined depth-stencil texture each attachment clears only its own part.
    uint32_t first = 0, count = bytes;
    if (format == MTLPixelFormatDepth32Float_Stencil8)
    {
        // The packed texel has 4 bytes of depth and then 1 byte of stencil. Depth writes bytes 0
        // to 3 and stencil writes byte 4, while the step stays a full texel. A pass that clears
        // depth but loads stencil therefore keeps byte 4 of each sample.
        first = kind == 1 ? 0 : 4;
        count = kind == 1 ? 4 : 1;
    }
    const uint64_t level = attachment.level;
    // The samples of a texel lie side by side in its row, so a level 100 texels wide with 4
    // samples has 400 values to write per row.
    const uint64_t texels = texture->levelWidth(level) * texture->sampleCount();
    for (uint64_t z = 0; z < texture->levelDepth(level); ++z)
        for (uint64_t y = 0; y < texture->levelHeight(level); ++y)
        {
            uint8_t* row = image + z * texture->imagePitch(level) + y * texture->rowPitch(level);
            for (uint64_t x = 0; x < texels; ++x)
                std::memcpy(row + x * bytes + first, texel + first, count);
        }
}

// Averages the samples of each texel byte by byte (exact for the 8-bit formats the layer draws
// into; the first sample for the others).
void ResolveAttachment(const MTLRenderPassAttachment& attachment)
{
    MTLTexture* source = attachment.texture();
    MTLTexture* target = attachment.resolveTexture();
    // The action is read when the closure runs, not when the pass begins, so one chosen later with
    // the setColorStoreAction family is respected.
    const bool resolves = attachment.storeAction == MTLStoreActionMultisampleResolve ||
                          attachment.storeAction == MTLStoreActionStoreAndMultisampleResolve;
    if (source == nullptr || target == nullptr || !resolves)
        return;
    uint8_t* from = source->imageMemory(attachment.level, attachment.slice);
    uint8_t* to = target->imageMemory(attachment.resolveLevel, attachment.resolveSlice);
    const uint32_t bytes = MTLGetPixelFormatLayout(source->pixelFormat()).blockBytes;
    // Memoryless attachments have no image to read or write, and a format without a block size
    // can't be stepped through.
    if (from == nullptr || to == nullptr || bytes == 0)
        return;
    const uint64_t samples = source->sampleCount();
    // The two levels may differ in size; taking the smaller extent on each axis keeps the reads
    // and the writes inside their images.
    const uint64_t width = std::min(source->levelWidth(attachment.level), target->levelWidth(attachment.resolveLevel));
    const uint64_t height = std::min(source->levelHeight(attachment.level), target->levelHeight(attachment.resolveLevel));
    // Texels wider than 4 bytes and depth or stencil values take sample 0 instead, because
    // averaging the bytes of a float one by one does not average the number.
    const bool average = bytes <= 4 && !MTLIsDepthStencilPixelFormat(source->pixelFormat());
    for (uint64_t y = 0; y < height; ++y)
    {
        const uint8_t* sourceRow = from + y * source->rowPitch(attachment.level);
        uint8_t* targetRow = to + y * target->rowPitch(attachment.resolveLevel);
        for (uint64_t x = 0; x < width; ++x)
        {
            // Points at sample 0 of texel x; sample s follows s * bytes later. With 4 samples of 4
            // bytes, texel 3 begins at byte 48 of the row, whereas it lands at byte 12 of the
            // resolved row.
            const uint8_t* texel = sourceRow + x * samples * bytes;
            for (uint32_t b = 0; b < bytes; ++b)
            {
                if (!average)
                {
                    targetRow[x * bytes + b] = texel[b];
                    continue;
                }
                uint32_t sum = 0;
                for (uint64_t s = 0; s < samples; ++s)
                    sum += texel[s * bytes + b];
                // Adding half the divisor rounds to the nearest value. Samples 255, 255, 0 and 0
                // sum to 510, and (510 + 2) / 4 gives 128 where plain division would give 127.
                targetRow[x * bytes + b] = static_cast<uint8_t>((sum + samples / 2) / samples);
            }
        }
    }
}

// Compares size with what is left after offset instead of adding the two, so huge values can't
// wrap around and pass. The offset test has to come first, or the subtraction itself could wrap.
// In a 100-byte buffer, offset 90 with size 10 fits and size 11 does not; offset 100 with size 0
// fits. A null buffer never fits.
bool FitsBuffer(const MTLBuffer* buffer, uint64_t offset, uint64_t size)
{
    return buffer != nullptr && offset <= buffer->length() && size <= buffer->length() - offset;
}

// Rows of blocks and bytes per row of a region of a format.
void RegionRows(MTLPixelFormat format, const MTLSize& size, uint64_t& rows, uint64_t& rowBytes)
{
    // Sizes are rounded up to whole blocks, so a partly covered block counts in full. A region of
    // 10 by 6 texels in 4 by 4 blocks of 8 bytes has 2 rows of 3 blocks, 24 bytes each. The result
    // is for one sample per texel; a multisampled copy has to multiply rowBytes itself.
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
    rows = (size.height + layout.blockHeight - 1) / layout.blockHeight;
    rowBytes = (size.width + layout.blockWidth - 1) / layout.blockWidth * layout.blockBytes;
}

// Finds the first byte of one row of blocks in a region. origin is in texels, while row counts
// blocks and z counts images from that origin. Dividing by the block size brings the origin to the
// same units: with 4 by 4 blocks of 8 bytes, an origin of x 8, y 4 adds 16 bytes and one row
// pitch. Returns null if the level has no memory, which callers test before copying.
uint8_t* TexelAddress(MTLTexture* texture, uint64_t slice, uint64_t level, const MTLOrigin& origin, uint64_t z, uint64_t row)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(texture->pixelFormat());
    uint8_t* image = texture->imageMemory(level, slice);
    if (image == nullptr)
        return nullptr;
    return image + (origin.z + z) * texture->imagePitch(level) + (origin.y / layout.blockHeight + row) * texture->rowPitch(level) +
           origin.x / layout.blockWidth * layout.blockBytes;
}
} // namespace

MTLDevice* MTLCommandEncoder::device() const
{
    return m_Buffer->device();
}

// Records a message and tells the caller whether the encoder was still open. Callers change their
// state, count a draw or queue work only on true, so a message sent after endEncoding is reported
// as an error and has no further effect. Code that adds a method should keep that order.
bool MTLCommandEncoder::Log(const char* selector, const char* format, ...)
{
    if (m_Ended)
    {
        TEVRA_LOG_ERROR("%s %s: the encoder has ended", className(), selector);
        return false;
    }
    va_list args;
    va_start(args, format);
    // Formatting uses up a va_list, and the same arguments go to two places: this encoder's own
    // log and the device's journal. The second needs its own copy, taken before the first use, and
    // va_end must be called for both.
    va_list copy;
    va_copy(copy, args);
    m_Calls.Add(className(), selector, format, args);
    device()->Journal(className(), selector, format, copy);
    va_end(copy);
    va_end(args);
    return true;
}

// The command buffer keeps the closure and may outlive the encoder, so work must not capture this.
// The closures in this code capture plain values and retained objects instead.
void MTLCommandEncoder::AddWork(std::function<void()> work)
{
    m_Buffer->AddWork(std::move(work));
}

// The message has to be logged before m_Ended is set, since Log refuses anything afterwards. For
// the same reason a second call stops at the first line and does not reach the command buffer
// again. The buffer is told last, when the encoder is already closed.
void MTLCommandEncoder::endEncoding()
{
    if (!Log("endEncoding"))
        return;
    WARN_IF(m_DebugDepth != 0, "%s endEncoding: %d debug groups still pushed", className(), m_DebugDepth);
    m_Ended = true;
    m_Buffer->EncoderEnded(this);
}

// The name is passed as an argument to "%s" and not as the format itself, so a percent sign in it
// stays plain text. Null becomes an empty string because %s needs a real one.
void MTLCommandEncoder::pushDebugGroup(const char* name)
{
    if (Log("pushDebugGroup:", "%s", name != nullptr ? name : ""))
        ++m_DebugDepth;
}

// The depth is tested before logging, so a pop without a push is reported, leaves no entry in the
// log and can't take the count below zero. If the encoder has ended, Log refuses and the depth
// stays as it was.
void MTLCommandEncoder::popDebugGroup()
{
    if (m_DebugDepth == 0)
    {
        TEVRA_LOG_ERROR("%s popDebugGroup: no group is pushed", className());
        return;
    }
    if (Log("popDebugGroup"))
        --m_DebugDepth;
}

// A signpost marks a single point and opens no group, so the depth is untouched and no pop belongs
// to it.
void MTLCommandEncoder::insertDebugSignpost(const char* name)
{
    Log("insertDebugSignpost:", "%s", name != nullptr ? name : "");
}

// The descriptor is copied, so the caller may change or reuse its own while this pass is being
// encoded. The encoder owns the copy and releases it in its destructor. The clears are queued
// here, ahead of any work that a draw can add.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& descriptor)
    : MTLCommandEncoder(buffer), m_Pass(descriptor.copy())
{
    // Taken once per encoder and copied into the draw records with the rest of the state, so the
    // records of one pass share a number.
    m_DrawState.pass = device()->NextRenderPassNumber();
    m_DrawState.colorTexture = m_Pass->colorAttachments[0].texture();
    // The work keeps the pass (and its textures) until it has run or its buffer is gone.
    MTLRenderPassDescriptor* pass = m_Pass;
    // pass is a local copy of the pointer because naming m_Pass inside the closure would capture
    // this. The descriptor's fields are read only when the closure runs.
    AddWork([pass, keep = RetainedResource(pass)] {
        for (const MTLRenderPassAttachment& attachment : pass->colorAttachments)
            ClearAttachment(attachment, 0);
        ClearAttachment(pass->depthAttachment, 1);
        ClearAttachment(pass->stencilAttachment, 2);
    });
}

// Gives up the encoder's own reference only. Closures that still wait to run hold theirs, so the
// descriptor outlives the encoder when it has to.
MTLRenderCommandEncoder::~MTLRenderCommandEncoder()
{
    m_Pass->release();
}

// Null is accepted here and caught by PipelineFitsPass at the next draw. The state is kept for
// that check, for the draw records and for deciding whether a draw is a textured quad.
void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    if (Log("setRenderPipelineState:", "%p", static_cast<void*>(state)))
        m_DrawState.pipeline = state;
}

// Kept for the draw records. RunTextureQuad does not look at it, so it has no influence on the
// pixels drawn here.
void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    if (Log("setDepthStencilState:", "%p", static_cast<void*>(state)))
        m_DrawState.depthStencil = state;
}

// The value is logged but not stored, so neither a draw record nor the CPU drawing sees it. The
// same goes for the winding, fill mode, depth bias, scissor rectangle and blend colour below; a
// test has to look for those in the call log.
void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Log("setStencilReferenceValue:", "%u", value);
}

void MTLRenderCommandEncoder::setStencilFrontReferenceValue(uint32_t front, uint32_t back)
{
    Log("setStencilFrontReferenceValue:backReferenceValue:", "%u %u", front, back);
}

// Unlike the winding, the mode is stored, so a draw record shows the cull mode in force at that
// draw.
void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    if (Log("setCullMode:", "%u", static_cast<unsigned>(mode)))
        m_DrawState.cullMode = mode;
}

void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    Log("setFrontFacingWinding:", "%u", static_cast<unsigned>(winding));
}

void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    Log("setTriangleFillMode:", "%u", static_cast<unsigned>(mode));
}

// %g keeps six significant digits, so a bias of 0.12345678 is logged as 0.123457. Text comparisons
// in tests have to allow for that.
void MTLRenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    Log("setDepthBias:slopeScale:clamp:", "%g %g %g", bias, slopeScale, clamp);
}

// This message is not available on every system. Callers have to ask respondsToSelector first,
// which is the same question the check puts here.
void MTLRenderCommandEncoder::setDepthClipMode(MTLDepthClipMode mode)
{
    FAIL_IF(!respondsToSelector("setDepthClipMode:"), "MTLRenderCommandEncoder setDepthClipMode: not on this system");
    Log("setDepthClipMode:", "%u", static_cast<unsigned>(mode));
}

// m_HasViewport separates a viewport that was set from none at all. Until it is true,
// RunTextureQuad uses the full size of the attachment's level.
void MTLRenderCommandEncoder::setViewport(const MTLViewport& v)
{
    if (Log("setViewport:", "%g %g %g %g %g %g", v.originX, v.originY, v.width, v.height, v.znear, v.zfar))
    {
        m_HasViewport = true;
        m_Viewport = v;
    }
}

// uint64_t is unsigned long on some platforms and unsigned long long on others. The casts here and
// in the other calls give %llu the type it needs, as a mismatch in a variadic call is undefined.
void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& r)
{
    Log("setScissorRect:", "%llu %llu %llu %llu", static_cast<unsigned long long>(r.x), static_cast<unsigned long long>(r.y),
        static_cast<unsigned long long>(r.width), static_cast<unsigned long long>(r.height));
}

void MTLRenderCommandEncoder::setBlendColor(float red, float green, float blue, float alpha)
{
    Log("setBlendColorRed:green:blue:alpha:", "%g %g %g %g", red, green, blue, alpha);
}

// Only the request is logged; no samples are counted and no result is written at the offset.
void MTLRenderCommandEncoder::setVisibilityResultMode(MTLVisibilityResultMode mode, uint64_t offset)
{
    Log("setVisibilityResultMode:offset:", "%u %llu", static_cast<unsigned>(mode), static_cast<unsigned long long>(offset));
}

// Only slot 0 is remembered, because that is where RunTextureQuad takes its vertices from. Log
// stands first in the condition so that it runs for any index; with the index test first, bindings
// to other slots would be missing from the log.
void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (Log("setVertexBuffer:offset:atIndex:", "%p %llu %llu", static_cast<void*>(buffer),
            static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index)) &&
        index == 0)
    {
        m_VertexBuffer0 = buffer;
        m_VertexOffset0 = offset;
    }
}

// Moves the start within the buffer already bound at slot 0 and leaves the buffer itself alone.
// The offset is not compared with the buffer's length until a textured quad is drawn.
void MTLRenderCommandEncoder::setVertexBufferOffset(uint64_t offset, uint64_t index)
{
    if (Log("setVertexBufferOffset:atIndex:", "%llu %llu", static_cast<unsigned long long>(offset),
            static_cast<unsigned long long>(index)) &&
        index == 0)
        m_VertexOffset0 = offset;
}

// 4096 bytes is Metal's limit for data passed inline; anything larger needs a buffer. The log gets
// the length and the slot, not the contents.
void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, uint64_t length, uint64_t index)
{
    FAIL_IF(bytes == nullptr || length > 4096, "MTLRenderCommandEncoder setVertexBytes: %llu bytes (4096 at most)",
            static_cast<unsigned long long>(length));
    Log("setVertexBytes:length:atIndex:", "%llu %llu", static_cast<unsigned long long>(length), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    Log("setFragmentBuffer:offset:atIndex:", "%p %llu %llu", static_cast<void*>(buffer), static_cast<unsigned long long>(offset),
        static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentBufferOffset(uint64_t offset, uint64_t index)
{
    Log("setFragmentBufferOffset:atIndex:", "%llu %llu", static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, uint64_t length, uint64_t index)
{
    FAIL_IF(bytes == nullptr || length > 4096, "MTLRenderCommandEncoder setFragmentBytes: %llu bytes (4096 at most)",
            static_cast<unsigned long long>(length));
    Log("setFragmentBytes:length:atIndex:", "%llu %llu", static_cast<unsigned long long>(length), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, uint64_t index)
{
    Log("setVertexTexture:atIndex:", "%p %llu", static_cast<void*>(texture), static_cast<unsigned long long>(index));
}

// Slots beyond the draw record's array are logged but not stored, as writing them would run past
// its end. Slot 0 has a second use as the source image of a textured quad.
void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, uint64_t index)
{
    if (Log("setFragmentTexture:atIndex:", "%p %llu", static_cast<void*>(texture), static_cast<unsigned long long>(index)) &&
        index < kMTLDrawRecordTextureSlots)
        m_DrawState.fragmentTextures[index] = texture;
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    Log("setVertexSamplerState:atIndex:", "%p %llu", static_cast<void*>(sampler), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    Log("setFragmentSamplerState:atIndex:", "%p %llu", static_cast<void*>(sampler), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setTessellationFactorBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t instanceStride)
{
    Log("setTessellationFactorBuffer:offset:instanceStride:", "%p %llu %llu", static_cast<void*>(buffer),
        static_cast<unsigned long long>(offset), static_cast<unsigned long long>(instanceStride));
}

// The draw methods call this before Log, so a draw whose pipeline doesn't suit the pass is
// reported and appears neither in the call log nor in the draw count. The colour slots, depth and
// stencil formats and sample count are compared in that order, and the first difference ends the
// check. selector is used only for the error text.
bool MTLRenderCommandEncoder::PipelineFitsPass(const char* selector) const
{
    const MTLRenderPipelineState* pipeline = m_DrawState.pipeline;
    if (pipeline == nullptr)
    {
        TEVRA_LOG_ERROR("MTLRenderCommandEncoder %s: no render pipeline state is set", selector);
        return false;
    }
    const MTLRenderPipelineValues& values = pipeline->descriptor();
    // An attachment without a texture counts as MTLPixelFormatInvalid. The pipeline must leave its
    // unused slots invalid too: a format declared for a slot that the pass leaves empty is a
    // mismatch, just like two different formats.
    auto formatOf = [](const MTLRenderPassAttachment& attachment) {
        return attachment.texture() != nullptr ? attachment.texture()->pixelFormat() : MTLPixelFormatInvalid;
    };
    // 0 means that no texture has been found yet. The first attachment that has one sets the
    // count, and a pass without any textures skips the sample check altogether.
    uint64_t passSamples = 0;
    auto samplesOf = [&passSamples](const MTLRenderPassAttachment& attachment) {
        if (attachment.texture() != nullptr && passSamples == 0)
            passSamples = attachment.texture()->sampleCount();
    };
    for (uint32_t i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLPixelFormat pass = formatOf(m_Pass->colorAttachments[i]);
        if (values.colorAttachments[i].pixelFormat != pass)
        {
            TEVRA_LOG_ERROR("MTLRenderCommandEncoder %s: the pipeline's colour attachment %u format %u is not the pass's %u",
                            selector, i, static_cast<unsigned>(values.colorAttachments[i].pixelFormat),
                            static_cast<unsigned>(pass));
            return false;
        }
        samplesOf(m_Pass->colorAttachments[i]);
    }
    const MTLPixelFormat depth = formatOf(m_Pass->depthAttachment);
    const MTLPixelFormat stencil = formatOf(m_Pass->stencilAttachment);
    if (values.depthAttachmentPixelFormat != depth || values.stencilAttachmentPixelFormat != stencil)
    {
        TEVRA_LOG_ERROR("MTLRenderCommandEncoder %s: the pipeline's depth and stencil formats %u, %u are not the pass's %u, %u",
                        selector, static_cast<unsigned>(values.depthAttachmentPixelFormat),
                        static_cast<unsigned>(values.stencilAttachmentPixelFormat), static_cast<unsigned>(depth),
                        static_cast<unsigned>(stencil));
        return false;
    }
    // These two matter for a depth-only pass, where no colour attachment has set the count.
    samplesOf(m_Pass->depthAttachment);
    samplesOf(m_Pass->stencilAttachment);
    if (passSamples != 0 && values.sampleCount != passSamples)
    {
        TEVRA_LOG_ERROR("MTLRenderCommandEncoder %s: the pipeline's sample count %llu is not the pass's %llu", selector,
                        static_cast<unsigned long long>(values.sampleCount), static_cast<unsigned long long>(passSamples));
        return false;
    }
    return true;
}

// A null index buffer and an index size of 0 mark the draw as not indexed for both helpers, and
// start is then a vertex number. baseInstance goes into the log but not into the draw record.
void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount,
                                             uint64_t instanceCount, uint64_t baseInstance)
{
    if (!PipelineFitsPass("drawPrimitives"))
        return;
    if (Log("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:", "%u %llu %llu %llu %llu",
            static_cast<unsigned>(type), static_cast<unsigned long long>(vertexStart),
            static_cast<unsigned long long>(vertexCount), static_cast<unsigned long long>(instanceCount),
            static_cast<unsigned long long>(baseInstance)))
    {
        ++m_Draws;
        RecordDraw(type, nullptr, vertexStart, vertexCount, 0, instanceCount);
        RunTextureQuad(type, nullptr, vertexStart, vertexCount, 0);
    }
}

// The 16 bytes are four 32-bit arguments: vertex count, instance count, first vertex and base
// instance. They are not read here, so the draw is logged and counted but gets no draw record and
// is not run on the CPU.
void MTLRenderCommandEncoder::drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, uint64_t indirectOffset)
{
    FAIL_IF(!FitsBuffer(indirectBuffer, indirectOffset, 16), "MTLRenderCommandEncoder drawPrimitives: the arguments pass the buffer");
    if (!PipelineFitsPass("drawPrimitives"))
        return;
    if (Log("drawPrimitives:indirectBuffer:indirectBufferOffset:", "%u %p %llu", static_cast<unsigned>(type),
            static_cast<void*>(indirectBuffer), static_cast<unsigned long long>(indirectOffset)))
        ++m_Draws;
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
                                                    MTLBuffer* indexBuffer, uint64_t indexBufferOffset,
                                                    uint64_t instanceCount, int64_t baseVertex, uint64_t baseInstance)
{
    const uint64_t indexBytes = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    // The whole index range must lie in the buffer: 6 indices of 2 bytes at offset 4 need a buffer
    // of at least 16 bytes.
    FAIL_IF(!FitsBuffer(indexBuffer, indexBufferOffset, indexCount * indexBytes),
            "MTLRenderCommandEncoder drawIndexedPrimitives: %llu indices pass the index buffer",
            static_cast<unsigned long long>(indexCount));
    // Metal wants the offset to be a multiple of the index size. Offset 6 is fine for 16-bit
    // indices and misaligned for 32-bit ones.
    FAIL_IF(indexBufferOffset % indexBytes != 0, "MTLRenderCommandEncoder drawIndexedPrimitives: misaligned index offset");
    if (!PipelineFitsPass("drawIndexedPrimitives"))
        return;
    if (Log("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:baseInstance:",
            "%u %llu %u %p %llu %llu %lld %llu", static_cast<unsigned>(type), static_cast<unsigned long long>(indexCount),
            static_cast<unsigned>(indexType), static_cast<void*>(indexBuffer),
            static_cast<unsigned long long>(indexBufferOffset), static_cast<unsigned long long>(instanceCount),
            static_cast<long long>(baseVertex), static_cast<unsigned long long>(baseInstance)))
    {
        ++m_Draws;
        // start is a byte offset into the index buffer here, whereas drawPrimitives passes a
        // vertex number. Readers of a record tell the two apart by its indexed field.
        RecordDraw(type, indexBuffer, indexBufferOffset, indexCount, uint32_t(indexBytes), instanceCount);
        RunTextureQuad(type, indexBuffer, indexBufferOffset, indexCount, uint32_t(indexBytes));
    }
}

// Draws the one kind of geometry that is run on the CPU: triangles whose vertex and fragment
// functions both say that they draw a textured quad. Any other draw returns without a message and
// exists only in the log and the records. What the worker needs is copied or retained during this
// call, so the encoder's bindings may change right after it.
void MTLRenderCommandEncoder::RunTextureQuad(MTLPrimitiveType type, const MTLBuffer* indexBuffer, uint64_t start,
                                             uint64_t count, uint32_t indexBytes)
{
    const MTLRenderPipelineState* pipeline = m_DrawState.pipeline;
    if (type != MTLPrimitiveTypeTriangle || pipeline == nullptr)
        return;
    const MTLRenderPipelineValues& functions = pipeline->descriptor();
    if (functions.vertexFunction == nullptr || functions.fragmentFunction == nullptr ||
        !functions.vertexFunction->drawsTextureQuad() || !functions.fragmentFunction->drawsTextureQuad())
        return;
    const MTLRenderPassAttachment& color = m_Pass->colorAttachments[0];
    // The draw state holds const pointers, but keeping the texture for the worker means retaining
    // it, which needs a non-const one.
    MTLTexture* source = const_cast<MTLTexture*>(m_DrawState.fragmentTextures[0]);
    // The vertices are read during this call, so slot 0 must have a buffer with memory that the
    // CPU can reach.
    if (!MTLTextureQuadFormatsRun(source, color.texture()) || m_VertexBuffer0 == nullptr ||
        m_VertexBuffer0->contents() == nullptr)
        return;
    MTLTextureQuadDraw draw;
    draw.destination = color.texture();
    draw.level = color.level;
    draw.slice = color.slice;
    draw.source = source;
    // Without a viewport the quad is scaled to the whole level being drawn into, not to the
    // texture's top level. Only the size is filled in; the other viewport fields keep the values
    // draw was made with.
    if (m_HasViewport)
        draw.viewport = m_Viewport;
    else
    {
        draw.viewport.width = double(draw.destination->levelWidth(color.level));
        draw.viewport.height = double(draw.destination->levelHeight(color.level));
    }
    // The indices and vertices as they are now (the worker runs later). Without an index buffer
    // the vertices must be there before any index is made.
    const uint64_t vertexBytes = m_VertexBuffer0->length() - std::min(m_VertexOffset0, m_VertexBuffer0->length());
    // A vertex takes 16 bytes, and vertexBytes is what lies beyond the bound offset, or 0 if the
    // offset passes the end. With 96 bytes there are 6 vertices: start 0 with count 6 goes on,
    // start 4 with count 3 returns. Comparing count with the remainder avoids a sum that could
    // wrap, and returning here keeps a huge count from being used to size the index array.
    if (indexBuffer == nullptr && (start > vertexBytes / 16 || count > vertexBytes / 16 - start))
        return;
    if (indexBuffer != nullptr && indexBuffer->contents() == nullptr)
        return;
    // For an indexed draw start is a byte offset, which drawIndexedPrimitives has compared with
    // the buffer's length together with count.
    const uint8_t* indices = indexBuffer != nullptr ? static_cast<const uint8_t*>(indexBuffer->contents()) + start : nullptr;
    draw.indices.resize(count);
    uint64_t vertexCount = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        // Without an index buffer the vertices are used in order, beginning at start. Otherwise
        // the value is replaced below.
        uint32_t index = uint32_t(start + i);
        if (indices != nullptr && indexBytes == 4)
            std::memcpy(&index, indices + i * 4, 4);
        else if (indices != nullptr)
        {
            // The two bytes go through a variable of their own. Copied straight into index, they
            // would leave its other two bytes as start + i had set them.
            uint16_t shortIndex = 0;
            std::memcpy(&shortIndex, indices + i * 2, 2);
            index = shortIndex;
        }
        draw.indices[i] = index;
        // One more than the highest index used, so the copy below reaches just far enough: indices
        // 0, 1, 2, 2, 1, 3 need 4 vertices, or 64 bytes. The addition is done in 64 bits because
        // the largest 32-bit index would wrap to 0.
        vertexCount = std::max<uint64_t>(vertexCount, uint64_t(index) + 1);
    }
    // Index values are buffer contents and can point anywhere, so the range is checked before the
    // array is sized and the bytes are copied. If it doesn't fit, no pixels are drawn, though the
    // draw stays logged and recorded.
    if (!FitsBuffer(m_VertexBuffer0, m_VertexOffset0, vertexCount * 16))
        return;
    // Four elements of 4 bytes make up a 16-byte vertex. This factor and the byte count of the
    // memcpy have to change together.
    draw.vertices.resize(vertexCount * 4);
    std::memcpy(draw.vertices.data(), static_cast<const uint8_t*>(m_VertexBuffer0->contents()) + m_VertexOffset0,
                vertexCount * 16);
    // The closure owns its copies of the indices and vertices, so the buffers may be overwritten
    // once the draw call returns. The textures are only retained, and their pixels are read and
    // written when the closure runs.
    AddWork([draw = std::move(draw), keepSource = RetainedResource(source),
             keepDestination = RetainedResource(color.texture())] { MTLRunTextureQuad(draw); });
}

// Starts from a copy of the state gathered so far and adds the draw's own values, so later setters
// don't alter records already made. start is stored as given: a vertex number for plain draws, a
// byte offset for indexed ones.
void MTLRenderCommandEncoder::RecordDraw(MTLPrimitiveType type, const MTLBuffer* indexBuffer, uint64_t start,
                                         uint64_t count, uint32_t indexBytes, uint64_t instanceCount)
{
    MTLDrawRecord record = m_DrawState;
    record.type = type;
    record.indexed = indexBuffer != nullptr;
    record.indexBuffer = indexBuffer;
    record.start = start;
    record.count = count;
    record.indexBytes = indexBytes;
    record.instanceCount = instanceCount;
    device()->AddDrawRecord(record);
}

// The 20 bytes are five 32-bit arguments, one more than in the plain form because an indexed draw
// has a base vertex as well. As with the other indirect draw, nothing is read from the buffer and
// no draw record is made.
void MTLRenderCommandEncoder::drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType,
                                                            MTLBuffer* indexBuffer, uint64_t indexBufferOffset,
                                                            MTLBuffer* indirectBuffer, uint64_t indirectOffset)
{
    FAIL_IF(indexBuffer == nullptr || !FitsBuffer(indirectBuffer, indirectOffset, 20),
            "MTLRenderCommandEncoder drawIndexedPrimitives: the arguments pass the buffer");
    if (!PipelineFitsPass("drawIndexedPrimitives"))
        return;
    if (Log("drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:",
            "%u %u %p %llu %p %llu", static_cast<unsigned>(type), static_cast<unsigned>(indexType),
            static_cast<void*>(indexBuffer), static_cast<unsigned long long>(indexBufferOffset),
            static_cast<void*>(indirectBuffer), static_cast<unsigned long long>(indirectOffset)))
        ++m_Draws;
}

void MTLRenderCommandEncoder::setTessellationFactorScale(float scale)
{
    Log("setTessellationFactorScale:", "%g", static_cast<double>(scale));
}

// Patches are checked against the pass, logged and counted, but they get no draw record and are
// not run on the CPU. The patch index buffer may be null, since Metal can draw patches without
// one.
void MTLRenderCommandEncoder::drawPatches(uint64_t controlPoints, uint64_t patchStart, uint64_t patchCount,
                                          MTLBuffer* patchIndexBuffer, uint64_t patchIndexBufferOffset,
                                          uint64_t instanceCount, uint64_t baseInstance)
{
    if (!PipelineFitsPass("drawPatches"))
        return;
    if (Log("drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:",
            "%llu %llu %llu %p %llu %llu %llu", static_cast<unsigned long long>(controlPoints),
            static_cast<unsigned long long>(patchStart), static_cast<unsigned long long>(patchCount),
            static_cast<void*>(patchIndexBuffer), static_cast<unsigned long long>(patchIndexBufferOffset),
            static_cast<unsigned long long>(instanceCount), static_cast<unsigned long long>(baseInstance)))
        ++m_Draws;
}

// Nothing blocks here and no work is queued; the wait is only a line in the log.
void MTLRenderCommandEncoder::waitForFence(MTLFence* fence, uint32_t stages)
{
    FAIL_IF(fence == nullptr, "MTLRenderCommandEncoder waitForFence: no fence");
    Log("waitForFence:beforeStages:", "%p %u", static_cast<void*>(fence), stages);
}

// The fence hears of the update while the pass is being encoded, not when the worker reaches this
// point. If the encoder has ended, the fence is not told.
void MTLRenderCommandEncoder::updateFence(MTLFence* fence, uint32_t stages)
{
    FAIL_IF(fence == nullptr, "MTLRenderCommandEncoder updateFence: no fence");
    if (Log("updateFence:afterStages:", "%p %u", static_cast<void*>(fence), stages))
        fence->RecordUpdate();
}

// A store action can be chosen late only for an attachment begun with MTLStoreActionUnknown. The
// index is checked first because the second check already reads the array. The change goes into
// the descriptor that the resolve closure shares, so it has to come before endEncoding, after
// which Log refuses it.
void MTLRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, uint64_t index)
{
    FAIL_IF(index >= kMTLMaxColorAttachments, "MTLRenderCommandEncoder setColorStoreAction: index %llu",
            static_cast<unsigned long long>(index));
    FAIL_IF(m_Pass->colorAttachments[index].storeAction != MTLStoreActionUnknown,
            "MTLRenderCommandEncoder setColorStoreAction: attachment %llu was begun with a store action",
            static_cast<unsigned long long>(index));
    if (Log("setColorStoreAction:atIndex:", "%u %llu", static_cast<unsigned>(action), static_cast<unsigned long long>(index)))
        m_Pass->colorAttachments[index].storeAction = action;
}

void MTLRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    FAIL_IF(m_Pass->depthAttachment.storeAction != MTLStoreActionUnknown,
            "MTLRenderCommandEncoder setDepthStoreAction: the pass was begun with a store action");
    if (Log("setDepthStoreAction:", "%u", static_cast<unsigned>(action)))
        m_Pass->depthAttachment.storeAction = action;
}

// Depth and stencil are separate attachments with separate actions, even when both use one
// combined texture, so a pass begun with both unknown needs both calls.
void MTLRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    FAIL_IF(m_Pass->stencilAttachment.storeAction != MTLStoreActionUnknown,
            "MTLRenderCommandEncoder setStencilStoreAction: the pass was begun with a store action");
    if (Log("setStencilStoreAction:", "%u", static_cast<unsigned>(action)))
        m_Pass->stencilAttachment.storeAction = action;
}

// The resolves must be queued before the base method closes the encoder and reports to the command
// buffer. Testing isEnded first keeps a second call from queuing them again.
void MTLRenderCommandEncoder::endEncoding()
{
    if (isEnded())
    {
        MTLCommandEncoder::endEncoding(); // logs the misuse
        return;
    }
    MTLRenderPassDescriptor* pass = m_Pass;
    // The descriptor is shared and not copied again, so the closure sees the store actions as they
    // stand when it runs.
    AddWork([pass, keep = RetainedResource(pass)] {
        for (const MTLRenderPassAttachment& attachment : pass->colorAttachments)
            ResolveAttachment(attachment);
        ResolveAttachment(pass->depthAttachment);
        ResolveAttachment(pass->stencilAttachment);
    });
    MTLCommandEncoder::endEncoding();
}

// The compute encoder describes its work without running it: pipeline and bindings are logged and
// not stored, and the dispatches below queue nothing. Tests can check what was asked for, but no
// buffer or texture changes.
void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    Log("setComputePipelineState:", "%p", static_cast<void*>(state));
}

void MTLComputeCommandEncoder::setBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    Log("setBuffer:offset:atIndex:", "%p %llu %llu", static_cast<void*>(buffer), static_cast<unsigned long long>(offset),
        static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setBufferOffset(uint64_t offset, uint64_t index)
{
    Log("setBufferOffset:atIndex:", "%llu %llu", static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index));
}

// The pointer is tested for null but neither read nor kept, so the log shows the length and slot
// and says nothing of the contents.
void MTLComputeCommandEncoder::setBytes(const void* bytes, uint64_t length, uint64_t index)
{
    FAIL_IF(bytes == nullptr || length > 4096, "MTLComputeCommandEncoder setBytes: %llu bytes (4096 at most)",
            static_cast<unsigned long long>(length));
    Log("setBytes:length:atIndex:", "%llu %llu", static_cast<unsigned long long>(length), static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setTexture(MTLTexture* texture, uint64_t index)
{
    Log("setTexture:atIndex:", "%p %llu", static_cast<void*>(texture), static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    Log("setSamplerState:atIndex:", "%p %llu", static_cast<void*>(sampler), static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setThreadgroupMemoryLength(uint64_t length, uint64_t index)
{
    Log("setThreadgroupMemoryLength:atIndex:", "%llu %llu", static_cast<unsigned long long>(length),
        static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setStageInRegion(const MTLRegion& r)
{
    Log("setStageInRegion:", "%llu %llu %llu %llu %llu %llu", static_cast<unsigned long long>(r.origin.x),
        static_cast<unsigned long long>(r.origin.y), static_cast<unsigned long long>(r.origin.z),
        static_cast<unsigned long long>(r.size.width), static_cast<unsigned long long>(r.size.height),
        static_cast<unsigned long long>(r.size.depth));
}

// The log holds the group counts first and the threads in a group after them. Groups of 8 4 1 with
// threads of 16 16 1 stand for a grid of 128 by 64 threads.
void MTLComputeCommandEncoder::dispatchThreadgroups(const MTLSize& groups, const MTLSize& threads)
{
    Log("dispatchThreadgroups:threadsPerThreadgroup:", "%llu %llu %llu %llu %llu %llu",
        static_cast<unsigned long long>(groups.width), static_cast<unsigned long long>(groups.height),
        static_cast<unsigned long long>(groups.depth), static_cast<unsigned long long>(threads.width),
        static_cast<unsigned long long>(threads.height), static_cast<unsigned long long>(threads.depth));
}

// The 12 bytes are three 32-bit group counts. They are not read here, so the log shows where they
// are and not what they are.
void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, uint64_t offset,
                                                                      const MTLSize& threads)
{
    FAIL_IF(!FitsBuffer(indirectBuffer, offset, 12), "MTLComputeCommandEncoder dispatchThreadgroups: the arguments pass the buffer");
    Log("dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:", "%p %llu %llu %llu %llu",
        static_cast<void*>(indirectBuffer), static_cast<unsigned long long>(offset),
        static_cast<unsigned long long>(threads.width), static_cast<unsigned long long>(threads.height),
        static_cast<unsigned long long>(threads.depth));
}

void MTLComputeCommandEncoder::waitForFence(MTLFence* fence)
{
    FAIL_IF(fence == nullptr, "MTLComputeCommandEncoder waitForFence: no fence");
    Log("waitForFence:", "%p", static_cast<void*>(fence));
}

// As in the render encoder, the fence is told during encoding and only if the message was
// accepted.
void MTLComputeCommandEncoder::updateFence(MTLFence* fence)
{
    FAIL_IF(fence == nullptr, "MTLComputeCommandEncoder updateFence: no fence");
    if (Log("updateFence:", "%p", static_cast<void*>(fence)))
        fence->RecordUpdate();
}

// The ranges are checked now and the bytes move later, so the copy takes the contents that the
// source has when the closure runs, not those at the time of this call.
void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, MTLBuffer* destination,
                                           uint64_t destinationOffset, uint64_t size)
{
    FAIL_IF(!FitsBuffer(source, sourceOffset, size) || !FitsBuffer(destination, destinationOffset, size),
            "MTLBlitCommandEncoder copyFromBuffer: %llu bytes pass a buffer", static_cast<unsigned long long>(size));
    if (!Log("copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:", "%p %llu %p %llu %llu", static_cast<void*>(source),
             static_cast<unsigned long long>(sourceOffset), static_cast<void*>(destination),
             static_cast<unsigned long long>(destinationOffset), static_cast<unsigned long long>(size)))
        return;
    AddWork([source, sourceOffset, destination, destinationOffset, size, keepSource = RetainedResource(source),
             keepDestination = RetainedResource(destination)] {
        // The memory is looked up when the closure runs, and the copy is skipped if either side
        // has none. memmove is needed because source and destination can be the same buffer with
        // overlapping ranges, which memcpy does not allow.
        uint8_t* from = source->gpuMemory();
        uint8_t* to = destination->gpuMemory();
        if (from != nullptr && to != nullptr)
            std::memmove(to + destinationOffset, from + sourceOffset, size);
    });
}

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, uint64_t sourceBytesPerRow,
                                           uint64_t sourceBytesPerImage, const MTLSize& size, MTLTexture* destination,
                                           uint64_t destinationSlice, uint64_t destinationLevel, const MTLOrigin& origin)
{
    // Checked apart from the region, because the next check already calls into the destination.
    FAIL_IF(destination == nullptr || source == nullptr, "MTLBlitCommandEncoder copyFromBuffer: no buffer or texture");
    FAIL_IF(destinationSlice >= destination->sliceCount() ||
                !destination->regionFits(MTLRegion{origin, size}, destinationLevel),
            "MTLBlitCommandEncoder copyFromBuffer: the region passes the texture");
    uint64_t rows = 0, rowBytes = 0;
    RegionRows(destination->pixelFormat(), size, rows, rowBytes);
    // 0 stands for images packed one after another: with 256 bytes per row and 64 rows, 16384
    // bytes per image. This must happen before the span is worked out, and the log shows the
    // derived value, not the 0.
    if (sourceBytesPerImage == 0)
        sourceBytesPerImage = sourceBytesPerRow * rows;
    FAIL_IF(sourceBytesPerRow < rowBytes, "MTLBlitCommandEncoder copyFromBuffer: %llu bytes per row, %llu needed",
            static_cast<unsigned long long>(sourceBytesPerRow), static_cast<unsigned long long>(rowBytes));
    // Counts the bytes from the first to the last one used, without padding after the final row. A
    // depth of 2 with 1024 bytes per image, 4 rows of 256 and rowBytes of 200 gives 1024 + 768 +
    // 200 = 1992, so a buffer that ends right behind the last texel is accepted. The empty case is
    // taken out first because size.depth - 1 or rows - 1 would wrap around.
    const uint64_t span = size.depth == 0 || rows == 0 ? 0 : (size.depth - 1) * sourceBytesPerImage + (rows - 1) * sourceBytesPerRow + rowBytes;
    FAIL_IF(!FitsBuffer(source, sourceOffset, span), "MTLBlitCommandEncoder copyFromBuffer: the rows pass the buffer");
    if (!Log("copyFromBuffer:sourceOffset:sourceBytesPerRow:sourceBytesPerImage:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:",
             "%p %llu %llu %llu %p %llu %llu", static_cast<void*>(source), static_cast<unsigned long long>(sourceOffset),
             static_cast<unsigned long long>(sourceBytesPerRow), static_cast<unsigned long long>(sourceBytesPerImage),
             static_cast<void*>(destination), static_cast<unsigned long long>(destinationSlice),
             static_cast<unsigned long long>(destinationLevel)))
        return;
    // size and origin arrive as references to the caller's objects, which may be gone when the
    // worker runs. Capturing by value copies the objects themselves.
    AddWork([=, keepSource = RetainedResource(source), keepDestination = RetainedResource(destination)] {
        const uint8_t* from = source->gpuMemory();
        if (from == nullptr)
            return;
        // Rows are copied one at a time because the pitches of buffer and texture can differ. Only
        // rowBytes are written in each, which leaves the texels beside the region alone. A level
        // without memory gives a null address and is passed over.
        for (uint64_t z = 0; z < size.depth; ++z)
            for (uint64_t row = 0; row < rows; ++row)
                if (uint8_t* to = TexelAddress(destination, destinationSlice, destinationLevel, origin, z, row))
                    std::memcpy(to, from + sourceOffset + z * sourceBytesPerImage + row * sourceBytesPerRow, rowBytes);
    });
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel,
                                            const MTLOrigin& origin, const MTLSize& size, MTLBuffer* destination,
                                            uint64_t destinationOffset, uint64_t destinationBytesPerRow,
                                            uint64_t destinationBytesPerImage)
{
    FAIL_IF(destination == nullptr || source == nullptr, "MTLBlitCommandEncoder copyFromTexture: no buffer or texture");
    // RegionRows reckons with one sample per texel, so the row sizes worked out below would not
    // describe a multisampled source.
    FAIL_IF(source->sampleCount() > 1, "MTLBlitCommandEncoder copyFromTexture: multisampled textures are resolved, not copied");
    FAIL_IF(sourceSlice >= source->sliceCount() || !source->regionFits(MTLRegion{origin, size}, sourceLevel),
            "MTLBlitCommandEncoder copyFromTexture: the region passes the texture");
    uint64_t rows = 0, rowBytes = 0;
    RegionRows(source->pixelFormat(), size, rows, rowBytes);
    if (destinationBytesPerImage == 0)
        destinationBytesPerImage = destinationBytesPerRow * rows;
    FAIL_IF(destinationBytesPerRow < rowBytes, "MTLBlitCommandEncoder copyFromTexture: %llu bytes per row, %llu needed",
            static_cast<unsigned long long>(destinationBytesPerRow), static_cast<unsigned long long>(rowBytes));
    // Reckoned as in the copy from a buffer, with the last row needing only its own bytes: one
    // image of 3 rows at 512 bytes per row and rowBytes of 400 takes 1424 bytes, not 1536.
    const uint64_t span = size.depth == 0 || rows == 0 ? 0 : (size.depth - 1) * destinationBytesPerImage + (rows - 1) * destinationBytesPerRow + rowBytes;
    FAIL_IF(!FitsBuffer(destination, destinationOffset, span), "MTLBlitCommandEncoder copyFromTexture: the rows pass the buffer");
    if (!Log("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:destinationBytesPerRow:destinationBytesPerImage:",
             "%p %llu %llu %p %llu %llu", static_cast<void*>(source), static_cast<unsigned long long>(sourceSlice),
             static_cast<unsigned long long>(sourceLevel), static_cast<void*>(destination),
             static_cast<unsigned long long>(destinationOffset), static_cast<unsigned long long>(destinationBytesPerRow)))
        return;
    AddWork([=, keepSource = RetainedResource(source), keepDestination = RetainedResource(destination)] {
        uint8_t* to = destination->gpuMemory();
        if (to == nullptr)
            return;
        // Bytes between the end of one row and the start of the next are not written, so whatever
        // the buffer holds there stays.
        for (uint64_t z = 0; z < size.depth; ++z)
            for (uint64_t row = 0; row < rows; ++row)
                if (const uint8_t* from = TexelAddress(source, sourceSlice, sourceLevel, origin, z, row))
                    std::memcpy(to + destinationOffset + z * destinationBytesPerImage + row * destinationBytesPerRow, from, rowBytes);
    });
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel,
                                            const MTLOrigin& sourceOrigin, const MTLSize& size, MTLTexture* destination,
                                            uint64_t destinationSlice, uint64_t destinationLevel,
                                            const MTLOrigin& destinationOrigin)
{
    FAIL_IF(destination == nullptr || source == nullptr, "MTLBlitCommandEncoder copyFromTexture: no texture");
    const MTLPixelFormatLayout from = MTLGetPixelFormatLayout(source->pixelFormat());
    const MTLPixelFormatLayout to = MTLGetPixelFormatLayout(destination->pixelFormat());
    // The copy moves raw bytes and converts nothing, so the formats may differ as long as their
    // blocks have the same size and shape. An RGBA8 image copied into a BGRA8 texture keeps its
    // byte order and shows red and blue exchanged.
    FAIL_IF(from.blockBytes != to.blockBytes || from.blockWidth != to.blockWidth || from.blockHeight != to.blockHeight,
            "MTLBlitCommandEncoder copyFromTexture: formats %u and %u differ in texel size",
            static_cast<unsigned>(source->pixelFormat()), static_cast<unsigned>(destination->pixelFormat()));
    FAIL_IF(source->sampleCount() != destination->sampleCount(), "MTLBlitCommandEncoder copyFromTexture: sample counts differ");
    // One size serves both sides, so the region has to fit at either origin, in the mip level
    // chosen for that side.
    FAIL_IF(sourceSlice >= source->sliceCount() || !source->regionFits(MTLRegion{sourceOrigin, size}, sourceLevel) ||
                destinationSlice >= destination->sliceCount() ||
                !destination->regionFits(MTLRegion{destinationOrigin, size}, destinationLevel),
            "MTLBlitCommandEncoder copyFromTexture: the region passes a texture");
    if (!Log("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:",
             "%p %llu %llu %llux%llux%llu %p %llu %llu", static_cast<void*>(source),
             static_cast<unsigned long long>(sourceSlice), static_cast<unsigned long long>(sourceLevel),
             static_cast<unsigned long long>(size.width), static_cast<unsigned long long>(size.height),
             static_cast<unsigned long long>(size.depth), static_cast<void*>(destination),
             static_cast<unsigned long long>(destinationSlice), static_cast<unsigned long long>(destinationLevel)))
        return;
    uint64_t rows = 0, rowBytes = 0;
    RegionRows(source->pixelFormat(), size, rows, rowBytes);
    // RegionRows counts one sample per texel, while the samples lie side by side in memory. A row
    // of 100 texels of 4 bytes with 4 samples is 1600 bytes long. One factor does for both
    // textures because their sample counts were found equal above.
    rowBytes *= source->sampleCount();
    AddWork([=, keepSource = RetainedResource(source), keepDestination = RetainedResource(destination)] {
        for (uint64_t z = 0; z < size.depth; ++z)
            for (uint64_t row = 0; row < rows; ++row)
            {
                // Both addresses can lie in the same texture, where rows may overlap, hence
                // memmove below. If either level has no memory, nothing is copied.
                const uint8_t* a = TexelAddress(source, sourceSlice, sourceLevel, sourceOrigin, z, row);
                uint8_t* b = TexelAddress(destination, destinationSlice, destinationLevel, destinationOrigin, z, row);
                if (a != nullptr && b != nullptr)
                    std::memmove(b, a, rowBytes);
            }
    });
}

// location and length are in bytes, and the value is repeated byte by byte: filling with 1 makes a
// 32-bit integer read 0x01010101. A length of 0 passes the check and changes nothing.
void MTLBlitCommandEncoder::fillBuffer(MTLBuffer* buffer, uint64_t location, uint64_t length, uint8_t value)
{
    FAIL_IF(!FitsBuffer(buffer, location, length), "MTLBlitCommandEncoder fillBuffer: the range passes the buffer");
    if (!Log("fillBuffer:range:value:", "%p %llu %llu %u", static_cast<void*>(buffer), static_cast<unsigned long long>(location),
             static_cast<unsigned long long>(length), value))
        return;
    AddWork([=, keep = RetainedResource(buffer)] {
        if (uint8_t* bytes = buffer->gpuMemory())
            std::memset(bytes + location, value, length);
    });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    FAIL_IF(texture == nullptr, "MTLBlitCommandEncoder generateMipmapsForTexture: no texture");
    if (!Log("generateMipmapsForTexture:", "%p", static_cast<void*>(texture)))
        return;
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(texture->pixelFormat());
    // The filter below averages four texels byte by byte within one slice. That rules out
    // block-compressed, wide, multisampled and depth formats, and 3D textures, whose levels shrink
    // in depth as well. For these the call is logged and the levels stay as they are.
    if (layout.blockWidth != 1 || layout.blockBytes > 4 || texture->sampleCount() != 1 ||
        MTLIsDepthStencilPixelFormat(texture->pixelFormat()) || texture->textureType() == MTLTextureType3D)
        return;
    AddWork([texture, bytes = layout.blockBytes, keep = RetainedResource(texture)] {
        // Levels are made from the top down within a slice, because each is averaged from the one
        // above it and would otherwise read texels that are not filled yet. Level 0 is the input
        // and is never written.
        for (uint64_t slice = 0; slice < texture->sliceCount(); ++slice)
            for (uint64_t level = 1; level < texture->mipmapLevelCount(); ++level)
            {
                const uint8_t* above = texture->imageMemory(level - 1, slice);
                uint8_t* below = texture->imageMemory(level, slice);
                if (above == nullptr || below == nullptr)
                    return;
                const uint64_t aboveWidth = texture->levelWidth(level - 1), aboveHeight = texture->levelHeight(level - 1);
                for (uint64_t y = 0; y < texture->levelHeight(level); ++y)
                    for (uint64_t x = 0; x < texture->levelWidth(level); ++x)
                        for (uint32_t b = 0; b < bytes; ++b)
                        {
                            uint32_t sum = 0;
                            for (uint64_t dy = 0; dy < 2; ++dy)
                                for (uint64_t dx = 0; dx < 2; ++dx)
                                {
                                    // Clamping matters once one side has shrunk to 1. Going from 1
                                    // by 4 to 1 by 2, dx of 1 would read column 1, past the end of
                                    // the row; with the clamp it reads column 0 again, and the
                                    // average comes out right.
                                    const uint64_t sx = std::min(x * 2 + dx, aboveWidth - 1);
                                    const uint64_t sy = std::min(y * 2 + dy, aboveHeight - 1);
                                    sum += above[sy * texture->rowPitch(level - 1) + sx * bytes + b];
                                }
                            // The added 2 rounds to nearest: 1, 1, 2 and 2 sum to 6, and (6 + 2) /
                            // 4 gives 2 where plain division would give 1.
                            below[y * texture->rowPitch(level) + x * bytes + b] = static_cast<uint8_t>((sum + 2) / 4);
                        }
            }
    });
}

// Logged only; no bytes are moved and no work is queued for the resource.
void MTLBlitCommandEncoder::synchronizeResource(MTLResource* resource)
{
    Log("synchronizeResource:", "%p", static_cast<void*>(resource));
}

// Like setDepthClipMode, this depends on the system, so callers have to ask respondsToSelector
// before sending it.
void MTLBlitCommandEncoder::optimizeContentsForGPUAccess(MTLTexture* texture)
{
    FAIL_IF(!respondsToSelector("optimizeContentsForGPUAccess:"),
            "MTLBlitCommandEncoder optimizeContentsForGPUAccess: not on this system");
    Log("optimizeContentsForGPUAccess:", "%p", static_cast<void*>(texture));
}

void MTLBlitCommandEncoder::waitForFence(MTLFence* fence)
{
    FAIL_IF(fence == nullptr, "MTLBlitCommandEncoder waitForFence: no fence");
    Log("waitForFence:", "%p", static_cast<void*>(fence));
}

// The fence is told at once, while the copies logged before it may still be waiting for the
// worker.
void MTLBlitCommandEncoder::updateFence(MTLFence* fence)
{
    FAIL_IF(fence == nullptr, "MTLBlitCommandEncoder updateFence: no fence");
    if (Log("updateFence:", "%p", static_cast<void*>(fence)))
        fence->RecordUpdate();
}

namespace
{
// "buffer@offset" for every slot of a ranged binding, then the range.
std::string MTLEncoderRangeText(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range)
{
    // The arrays are read from 0, and entry i belongs to slot range.location + i. Two buffers at
    // offsets 0 and 256 bound from slot 3 give two pointer@offset items followed by (3, 2).
    std::string text;
    // The range text is at most 44 characters, two 20-digit numbers with brackets, comma and
    // space, so it fits with its terminator.
    char item[64];
    for (uint64_t i = 0; i < range.length; ++i)
    {
        snprintf(item, sizeof(item), "%p@%llu ", static_cast<void*>(buffers[i]), static_cast<unsigned long long>(offsets[i]));
        text += item;
    }
    snprintf(item, sizeof(item), "(%llu, %llu)", static_cast<unsigned long long>(range.location),
             static_cast<unsigned long long>(range.length));
    return text + item;
}
} // namespace

void MTLRenderCommandEncoder::setVertexBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range)
{
    // The temporary string lives until the whole condition has been evaluated, so its c_str()
    // stays valid throughout Log. Only a range that begins at slot 0 replaces the remembered
    // vertex buffer; one that begins at slot 1 leaves it bound, as in the single-slot setter.
    if (Log("setVertexBuffers:offsets:withRange:", "%s", MTLEncoderRangeText(buffers, offsets, range).c_str()) &&
        range.location == 0 && range.length > 0 && buffers != nullptr && offsets != nullptr)
    {
        m_VertexBuffer0 = buffers[0];
        m_VertexOffset0 = offsets[0];
    }
}

void MTLRenderCommandEncoder::setFragmentBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range)
{
    Log("setFragmentBuffers:offsets:withRange:", "%s", MTLEncoderRangeText(buffers, offsets, range).c_str());
}

// Nothing but the text is kept, as with the single-slot compute bindings.
void MTLComputeCommandEncoder::setBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range)
{
    Log("setBuffers:offsets:withRange:", "%s", MTLEncoderRangeText(buffers, offsets, range).c_str());
}

namespace
{
// "object object (location, length)": the objects of a ranged binding of textures or samplers.
template <class T>
std::string MTLEncoderObjectRangeText(T* const* objects, MTLRange range)
{
    // A null entry still gets its own item, so the items keep lining up with their slots and their
    // number agrees with the range.
    std::string text;
    char item[64];
    for (uint64_t i = 0; i < range.length; ++i)
    {
        snprintf(item, sizeof(item), "%p ", static_cast<const void*>(objects[i]));
        text += item;
    }
    snprintf(item, sizeof(item), "(%llu, %llu)", static_cast<unsigned long long>(range.location),
             static_cast<unsigned long long>(range.length));
    return text + item;
}
} // namespace

// Vertex textures have no place in the draw state, so draw records don't show them and the log is
// where to find them.
void MTLRenderCommandEncoder::setVertexTextures(MTLTexture* const* textures, MTLRange range)
{
    Log("setVertexTextures:withRange:", "%s", MTLEncoderObjectRangeText(textures, range).c_str());
}

void MTLRenderCommandEncoder::setFragmentTextures(MTLTexture* const* textures, MTLRange range)
{
    if (!Log("setFragmentTextures:withRange:", "%s", MTLEncoderObjectRangeText(textures, range).c_str()))
        return;
    // Each slot is tested on its own, so a range that crosses the end of the record's array still
    // stores the part that fits. If the array had 4 slots, 3 textures bound from slot 2 would fill
    // slots 2 and 3 and the last would only be logged. A null entry clears its slot.
    for (uint64_t i = 0; i < range.length; ++i)
        if (range.location + i < kMTLDrawRecordTextureSlots)
            m_DrawState.fragmentTextures[range.location + i] = textures[i];
}

void MTLRenderCommandEncoder::setVertexSamplerStates(MTLSamplerState* const* samplers, MTLRange range)
{
    Log("setVertexSamplerStates:withRange:", "%s", MTLEncoderObjectRangeText(samplers, range).c_str());
}

// Samplers are not part of the stored state, so the filtering asked for here does not reach the
// draw that RunTextureQuad builds.
void MTLRenderCommandEncoder::setFragmentSamplerStates(MTLSamplerState* const* samplers, MTLRange range)
{
    Log("setFragmentSamplerStates:withRange:", "%s", MTLEncoderObjectRangeText(samplers, range).c_str());
}

void MTLComputeCommandEncoder::setTextures(MTLTexture* const* textures, MTLRange range)
{
    Log("setTextures:withRange:", "%s", MTLEncoderObjectRangeText(textures, range).c_str());
}

// The sampler pointers are formatted during the call and not retained, so the log holds their
// addresses as text and doesn't keep the objects alive.
void MTLComputeCommandEncoder::setSamplerStates(MTLSamplerState* const* samplers, MTLRange range)
{
    Log("setSamplerStates:withRange:", "%s", MTLEncoderObjectRangeText(samplers, range).c_str());
}
