// The OpenGL ES device's programs and draws: the pass's GLSL program made current with its
// prepared values and textures, the built-in matrices it reads kept up to date, and every kind of
// draw the engine asks for issued over the back end's draw-range code. Program values, matrices
// and barriers are sent only when something changed since the last draw.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BatchBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/BatchDrawGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/PreparedValuesGLES.h"
#include "Runtime/GfxDevice/opengles/ProgramStateGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Sizes the fixed stream arrays below. Both draws that take a stream count check it against this
// limit before they fill an array.
constexpr int kMaxDrawStreamsGLES = 8;

// Only a stride of 4 selects 32-bit indices; other values, 0 included, mean 16-bit. Draws without
// an index buffer can therefore pass whatever stride they have.
int IndexFormatOf(int indexStride)
{
    return indexStride == 4 ? kIndexFormat32 : kIndexFormat16;
}

// Returns 0, GL's name for no buffer, both for a null buffer and for one without a data buffer.
// The draws below test for that 0 to choose between indexed and plain calls.
GLuint GLNameOf(const GfxBuffer* buffer)
{
    // BufferGLES::GetGLName, without the call on the per-draw path.
    const DataBufferGLES* data = buffer != nullptr ? static_cast<const BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? data->GetBuffer() : 0;
}

// Null buffers and buffers without storage are skipped, so draws can pass optional buffers without
// a check of their own.
void RecordUseOf(const GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (DataBufferGLES* data = static_cast<const BufferGLES*>(buffer)->GetDataBuffer())
        data->RecordUse();
}

// The vertex inputs of a draw: the streams' GL buffers with their strides, and the device's
// default stream for channels that name the stream past the last.
struct DrawStreamsGLES
{
    VertexStreamGLES streams[kMaxDrawStreamsGLES];
    // Kept apart from the array because a draw may already fill all eight entries with its own
    // streams.
    VertexStreamGLES defaultStream;
    int count = 0;
    bool hasDefault = false;
};
} // namespace

// Must run before the first draw or matrix change, since those use m_Programs without a null
// check. The barriers are reset first because the program state and the compute buffers are both
// built on that same object and share what it records.
void GfxDeviceGLES::CreateDrawState()
{
    m_Barriers = MemoryBarriersGLES();
    m_Programs = TEVRA_NEW(ProgramStateGLES, kMemGfxDevice)(m_Api, *m_ConstantBuffers, m_Barriers);
    m_ComputeBuffers = TEVRA_NEW(ComputeBuffersGLES, kMemGfxDevice)(m_Api, DataBuffersGLES::Get(), m_Barriers);
    m_RandomWriteTargets = TEVRA_NEW(RandomWriteTargetsGLES, kMemGfxDevice)();
    // Both marks start set, so the first draw treats view and projection as changed even if nobody
    // has set them yet.
    m_MatrixMarks = kGfxMatrixViewChanged | kGfxMatrixProjectionChanged;
}

// Tears down in the reverse order of creation. The pointers are cleared because
// InvalidateDrawState, IsShaderActive and DestroyGpuProgram can still be called afterwards and
// test m_Programs for null.
void GfxDeviceGLES::DestroyDrawState()
{
    TEVRA_DELETE(m_RandomWriteTargets, kMemGfxDevice);
    TEVRA_DELETE(m_ComputeBuffers, kMemGfxDevice);
    TEVRA_DELETE(m_Programs, kMemGfxDevice);
    m_RandomWriteTargets = nullptr;
    m_ComputeBuffers = nullptr;
    m_Programs = nullptr;
}

// Drops what the device believes GL currently holds: the program state, the bound attributes and
// the sent matrices. The next draw then sends them again instead of skipping them as unchanged.
void GfxDeviceGLES::InvalidateDrawState()
{
    if (m_Programs == nullptr)
        return;
    m_Programs->Invalidate();
    m_BoundAttributes.Invalidate();
    m_MatrixMarks = kGfxMatrixViewChanged | kGfxMatrixProjectionChanged;
}

// ---- programs ------------------------------------------------------------------------------

void GfxDeviceGLES::BindPreparedTextures(const uint8_t* prepared, uint32_t count)
{
    // The prepared bindings have the layout of the device's texture records; copied out, since
    // the values need not be aligned for them.
    GfxTextureParam textures[32];
    // Works in batches of at most 32, the size of the local array: 70 bindings go out as 32, 32
    // and 6. A count of 0 sets nothing.
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t batch = std::min<uint32_t>(count - done, 32);
        // Each binding takes 16 bytes in the prepared values, so batch two starts at byte 512. The
        // copy relies on GfxTextureParam having that same size; a field added there must be
        // matched where the values are prepared.
        std::memcpy(textures, prepared + 16u * done, 16u * batch);
        SetTextures(kShaderVertex, int(batch), textures);
        done += batch;
    }
}

// Makes the pass's program current along with its prepared values. The values are measured first,
// because their size and the place of the texture bindings among them are known only from walking
// them with the program's parameters.
void GfxDeviceGLES::SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const values[kShaderTypeCount])
{
    // One GL program holds every stage of a pass: the first stage that has it brings it.
    int stage = 0;
    while (stage < kShaderTypeCount &&
           (programs[stage] == nullptr || programs[stage]->GetKind() != kGpuProgramKindGlslGLES))
        ++stage;
    // A pass without a GLSL program clears the current one. The draws below check for that and
    // return without drawing.
    if (stage == kShaderTypeCount)
    {
        m_Programs->SetProgram(nullptr, nullptr, 0);
        return;
    }
    GpuProgram* program = const_cast<GpuProgram*>(programs[stage]);
    const GpuProgramParameters* params = parameters[stage];
    PreparedLayoutGLES layout;
    const bool measured =
        params != nullptr && values[stage] != nullptr && MeasurePreparedValuesGLES(*params, values[stage], layout);
    // If the values are missing or cannot be measured, the program still becomes current, but with
    // null values of size 0, and no textures are bound from them.
    m_Programs->SetProgram(program, measured ? values[stage] : nullptr, measured ? layout.size : 0);
    if (measured)
        BindPreparedTextures(values[stage] + layout.texturesAt, layout.textureCount);
}

// Runs the sheet through the current program's own parameters, giving the same prepared layout
// that SetShadersThreadable receives, and then sends values, textures and storage buffers. It
// needs a program set beforehand; without one the sheet is ignored.
void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    GlslGpuProgramGLES* program = m_Programs->GetProgram();
    if (program == nullptr || program->GetParameters() == nullptr)
        return;
    // Emptied first so that the new values start at offset 0, where the measuring and texturesAt
    // both count from.
    m_SheetValues.clear();
    program->GetParameters()->PrepareValues(sheet, m_SheetValues);
    PreparedLayoutGLES layout;
    if (!MeasurePreparedValuesGLES(*program->GetParameters(), m_SheetValues.data(), layout))
        return;
    m_Programs->SetValues(m_SheetValues.data(), layout.size);
    BindPreparedTextures(m_SheetValues.data() + layout.texturesAt, layout.textureCount);
    BindSheetStorageBuffers(*program->GetParameters(), sheet);
}

void GfxDeviceGLES::BindSheetStorageBuffers(const GpuProgramParameters& params, const ShaderPropertySheet& sheet)
{
    // The buffers the program's stages read (a procedural-instancing variant's instances), each
    // at the binding of its block; a buffer the sheet does not name stays as it was.
    for (const BufferParameter& buffer : params.GetBufferParams())
    {
        // A negative index from the lookup means the sheet has no such buffer property, and a
        // negative m_Index that the program gives it no binding point. Either way the binding is
        // left alone.
        const int index = sheet.FindPropertyIndex(buffer.m_NameIndex, kShaderPropBuffer);
        if (index < 0 || buffer.m_Index < 0)
            continue;
        uint32_t handle = 0;
        // The sheet stores a buffer as a 32-bit handle among its raw value bytes. Copying it out
        // avoids relying on the alignment of that offset.
        std::memcpy(&handle, sheet.GetValueBytes() + sheet.GetOffset(index), sizeof(handle));
        if (handle != 0)
            m_ComputeBuffers->BindBuffer(ComputeBufferID(handle), static_cast<uint32_t>(buffer.m_Index),
                                         ComputeBuffersGLES::kNoCounter, true, false);
    }
}

// Answers for the program that is current, not for a stage set on its own. It may be asked before
// the draw state exists or after it is gone, and then returns false.
bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const
{
    const GlslGpuProgramGLES* program = m_Programs != nullptr ? m_Programs->GetProgram() : nullptr;
    if (program == nullptr)
        return false;
    // Every GLSL program has its vertex and fragment stages; the others when its text had them.
    switch (stage)
    {
        case kShaderVertex:
        case kShaderFragment: return true;
        case kShaderGeometry: return program->HasStage(kGlslStageGeometry);
        case kShaderHull: return program->HasStage(kGlslStageHull);
        case kShaderDomain: return program->HasStage(kGlslStageDomain);
        default: return false;
    }
}

// The program state lets go of the program before it is destroyed; otherwise it could keep a
// pointer to a deleted program and use it at the next draw.
void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (m_Programs != nullptr)
        m_Programs->Forget(program);
    DefaultDestroyGpuProgram(program);
}

// ---- matrices ------------------------------------------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& world)
{
    DefaultSetWorldMatrix(world);
    m_Programs->SetWorldChanged();
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& view)
{
    DefaultSetViewMatrix(view);
    // The view resets the world matrix to identity.
    m_Programs->SetWorldChanged();
    // Marks are added with |= so that a projection change still waiting for its draw is not lost.
    m_MatrixMarks |= kGfxMatrixViewChanged;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& projection)
{
    DefaultSetProjectionMatrix(projection);
    m_MatrixMarks |= kGfxMatrixProjectionChanged;
}

// The combined matrix has no mark of its own here; the projection's mark makes the next draw pick
// it up.
void GfxDeviceGLES::UpdateViewProjectionMatrix()
{
    DefaultUpdateViewProjectionMatrix();
    m_MatrixMarks |= kGfxMatrixProjectionChanged;
}

// ---- before each draw ----------------------------------------------------------------------

void GfxDeviceGLES::BeforeDrawCall()
{
    GetFramebuffers().FlushPendingState(false);
    const GlslGpuProgramGLES* program = m_Programs->GetProgram();
    // A draw writing random-write targets: bound before the barriers are flushed, so that what
    // the draw reads of them is up to date.
    if (m_RandomWriteTargets->HasTargets() && GetGraphicsCaps().maxRandomWriteTargets > 0)
        m_ComputeBuffers->BindRandomWriteTargets(*m_RandomWriteTargets,
                                                 program != nullptr ? program->GetParameters() : nullptr);
    // Comes after the framebuffer flush and the random-write bindings, so the barriers it issues
    // take both into account.
    m_Programs->BeforeDraw(0, m_WorldMatrix, m_Builtins, m_MatrixMarks);
    m_ConstantBuffers->MarkUsed();
    m_Frame.stateDirty = false;
}

// The short form for repeated draws where only the world matrix differs. It flushes no framebuffer
// state and binds no random-write targets, so it is valid only after a BeforeDrawCall with the
// same program, target and buffers.
void GfxDeviceGLES::BeforeWorldOnlyDrawCall()
{
    m_Programs->BeforeWorldOnlyDraw(m_WorldMatrix, m_Builtins, m_MatrixMarks);
    m_ConstantBuffers->MarkUsed();
    m_Frame.stateDirty = false;
}

// ---- draws ---------------------------------------------------------------------------------

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                int rangeCount, VertexDeclaration* declaration)
{
    DrawBuffersFromStreams(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                           declaration, nullptr, nullptr, 1);
}

void GfxDeviceGLES::DrawBuffersForWorlds(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                         const uint32_t* strides, int streamCount, const DrawBuffersRange& range,
                                         VertexDeclaration* declaration, const Matrix4x4f* const* worlds,
                                         const uint32_t* transformTypes, int count)
{
    if (worlds == nullptr || transformTypes == nullptr || count <= 0)
        return;
    DrawBuffersFromStreams(indexBuffer, indexStride, vertexBuffers, strides, streamCount, &range, 1, declaration,
                           worlds, transformTypes, count);
}

// The common path of DrawBuffers and DrawBuffersForWorlds. It gathers the GL names and strides of
// the streams, binds attributes once if it can, and then repeats the ranges drawCount times. With
// worlds given, the device is left with the last object's world matrix and facing.
void GfxDeviceGLES::DrawBuffersFromStreams(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                           const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                           int rangeCount, VertexDeclaration* declaration,
                                           const Matrix4x4f* const* worlds, const uint32_t* transformTypes,
                                           int drawCount)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Guards the fixed array of eight streams and the shift by streamCount below. Exactly 8 is
    // accepted.
    FAIL_IF(streamCount < 0 || streamCount > kMaxDrawStreamsGLES, "OpenGL ES: a draw from %d vertex streams",
            streamCount);
    const GlslGpuProgramGLES* program = m_Programs->GetProgram();
    if (program == nullptr)
        return;
    const VertexDeclarationGLES& inputs = *static_cast<VertexDeclarationGLES*>(declaration);
    const VertexChannelsInfo& layout = inputs.GetLayout();

    DrawStreamsGLES streams;
    streams.count = streamCount;
    for (int i = 0; i < streamCount; ++i)
    {
        const GfxBuffer* buffer = vertexBuffers != nullptr ? vertexBuffers[i] : nullptr;
        streams.streams[i].buffer = GLNameOf(buffer);
        // The caller's strides win over the stride in the buffer's description. With neither
        // strides nor a buffer the stride is 0.
        streams.streams[i].stride = strides != nullptr ? strides[i] : buffer != nullptr ? buffer->GetDesc().stride : 0;
    }
    // Channels naming the stream past the last read the device's default stream (streamCount is
    // at most 8 here).
    if (((inputs.GetStreamMask() >> streamCount) & 1u) != 0)
    {
        uint32_t maxVertices = 0;
        for (int i = 0; i < rangeCount; ++i)
            maxVertices = std::max(maxVertices, ranges[i].vertexCount);
        // The default buffer is asked for by the largest vertex count among the ranges: counts of
        // 30 and 100 ask for 100. The lower limit of 1 avoids asking for an empty buffer when the
        // counts are all 0.
        const GfxBuffer* defaults = GetDefaultVertexBuffer(0, std::max(maxVertices, 1u));
        streams.defaultStream.buffer = GLNameOf(defaults);
        streams.defaultStream.stride = defaults != nullptr ? defaults->GetDesc().stride : 0;
        streams.hasDefault = defaults != nullptr;
    }

    // Holds pointers into the local streams and the declaration's layout, so it must not outlive
    // this call.
    const DrawAttributeSourceGLES attributes{program->GetInputChannelMask(),
                                             &layout,
                                             streams.streams,
                                             nullptr,
                                             streamCount,
                                             streams.hasDefault ? &streams.defaultStream : nullptr};
    // With base-vertex draws the start of a range is passed to the draw call itself, so one set of
    // attribute pointers serves the whole loop. Without them nothing is bound here, and the range
    // code gets the attribute source to work from.
    if (m_Api.GetCaps().glesCaps.hasBaseVertexDraw)
        m_BoundAttributes.Bind(m_Api, attributes.attributeMask, layout, streams.streams, streamCount,
                               attributes.defaultStream);
    // The buffers' use stamps while their records are still in the cache from the names read
    // above (the driver's work for the draw pushes them out).
    RecordUseOf(indexBuffer);
    for (int i = 0; i < streamCount; ++i)
        RecordUseOf(vertexBuffers != nullptr ? vertexBuffers[i] : nullptr);
    // -1 stands for no geometry stage, so there is no input topology for the draw's topology to be
    // compared with.
    const int geometryTopology = program->HasStage(kGlslStageGeometry) ? program->GetGeometryInputTopology() : -1;
    bool quads = false;
    // Quads are looked for only in draws without an index buffer; with one, the loop ends before
    // its first pass.
    for (int i = 0; i < rangeCount && indexBuffer == nullptr; ++i)
        quads = quads || ranges[i].topology == kPrimitiveQuads;
    const GLuint indexName = GLNameOf(indexBuffer);
    const int indexFormat = IndexFormatOf(indexStride);
    for (int draw = 0; draw < drawCount; ++draw)
    {
        if (worlds != nullptr)
        {
            // The next objects' matrices are asked for ahead: the driver's work for this draw
            // pushes them out of the cache.
            if (draw + 2 < drawCount)
            {
                __builtin_prefetch(worlds[draw + 2]);
                // A matrix may lie across two cache lines, so its first and its last byte are both
                // requested. With 5 draws, draws 0 to 2 fetch matrices 2 to 4, and the last two
                // have nothing left to ask for.
                __builtin_prefetch(reinterpret_cast<const char*>(worlds[draw + 2]) + sizeof(Matrix4x4f) - 1);
            }
            // The qualified name calls this class's version directly, without a virtual call per
            // object. It also marks the world as changed, which the short preparation below
            // depends on.
            GfxDeviceGLES::SetWorldMatrix(*worlds[draw]);
            // An odd number of negative scale axes mirrors the object and reverses the winding of
            // its triangles, so the facing has to be flipped for it.
            GfxDeviceGLES::SetBackfaceMode((transformTypes[draw] & kOddNegativeScaleTransform) != 0);
        }
        // The first draw sends the whole state, and later ones only what a new world matrix
        // changes. Nothing else the program reads may be altered inside this loop.
        if (draw == 0)
            BeforeDrawCall();
        else
            BeforeWorldOnlyDrawCall();
        if (!quads)
            DrawBuffersRangesGLES(m_Api, attributes, ranges, rangeCount, indexName, indexFormat, geometryTopology,
                                  false, m_Stats.draws);
        else
            DrawQuadRanges(attributes, ranges, rangeCount, geometryTopology);
        AfterDrawCall();
    }
}

// Takes over when at least one range has quads; ranges of other topologies may be mixed in. The
// caller has already run the draw preparation, so this only issues the draws, in the order of the
// ranges.
void GfxDeviceGLES::DrawQuadRanges(const DrawAttributeSourceGLES& attributes, const DrawBuffersRange* ranges,
                                   int rangeCount, int geometryTopology)
{
    // OpenGL ES has no quads: each quad range is drawn as two triangles a quad through the
    // device's quad index buffer, from its first vertex.
    for (int i = 0; i < rangeCount; ++i)
    {
        if (ranges[i].topology != kPrimitiveQuads)
        {
            // A range that is not quads is drawn by itself as it stands. Index name 0 makes the
            // given index format irrelevant.
            DrawBuffersRangesGLES(m_Api, attributes, &ranges[i], 1, 0, kIndexFormat16, geometryTopology, false,
                                  m_Stats.draws);
            continue;
        }
        // Leftover vertices are dropped: 10 vertices make 2 quads and 12 indices, and the last 2
        // vertices are not drawn. Fewer than 4 give no quad, and the range is skipped.
        const uint32_t quadCount = ranges[i].vertexCount / 4;
        GfxBuffer* quadIndices =
            quadCount > 0 ? GetQuadIndexBuffer(int(std::min<uint32_t>(quadCount, 0x7FFFFFFF))) : nullptr;
        if (quadIndices == nullptr)
            continue;
        // Starting from a copy keeps the range's remaining fields, such as its instance count.
        DrawBuffersRange triangles = ranges[i];
        triangles.topology = kPrimitiveTriangles;
        triangles.firstIndexByte = 0;
        triangles.indexCount = quadCount * 6;
        // The shared quad indices start at vertex 0, so the base vertex moves them to the range.
        // With firstVertex = 8, index 0 reads vertex 8 and index 5 of the buffer is still resolved
        // relative to 8.
        triangles.baseVertex = int32_t(ranges[i].firstVertex);
        DrawBuffersRangesGLES(m_Api, attributes, &triangles, 1, GLNameOf(quadIndices),
                              IndexFormatOf(int(quadIndices->GetDesc().stride)), geometryTopology, false,
                              m_Stats.draws);
        RecordUseOf(quadIndices);
    }
}

// Counts and offsets of the draw come from a GPU buffer, so the CPU never sees them. That is why
// only the number of draw calls is added to the statistics, not vertices or triangles.
void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                        const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                                        ComputeBufferID arguments, uint32_t argumentsOffset)
{
    const GlslGpuProgramGLES* program = m_Programs->GetProgram();
    if (declaration == nullptr || program == nullptr)
        return;
    FAIL_IF(streamCount < 0 || streamCount > kMaxDrawStreamsGLES, "OpenGL ES: a draw from %d vertex streams",
            streamCount);
    // A result of 0 means there is no argument buffer to read, and the draw is dropped before any
    // state has been touched for it.
    const GLuint argumentBuffer = m_ComputeBuffers->PrepareIndirectArguments(arguments);
    if (argumentBuffer == 0)
        return;
    VertexStreamGLES streams[kMaxDrawStreamsGLES];
    for (int i = 0; i < streamCount; ++i)
    {
        const GfxBuffer* buffer = vertexBuffers != nullptr ? vertexBuffers[i] : nullptr;
        streams[i].buffer = GLNameOf(buffer);
        streams[i].stride = strides != nullptr ? strides[i] : buffer != nullptr ? buffer->GetDesc().stride : 0;
    }
    const VertexChannelsInfo& layout = static_cast<VertexDeclarationGLES*>(declaration)->GetLayout();
    // The arguments may have been written by a compute shader. The mask has to be set before
    // BeforeDrawCall, which is where the barriers are issued; set later, the draw could read old
    // arguments.
    m_Barriers.SetRequiredMask(MemoryBarriersGLES::kIndirectDrawMask);
    BindVertexAttributesGLES(m_Api, program->GetInputChannelMask(), layout, streams, nullptr, streamCount, 0, nullptr);
    BeforeDrawCall();
    // The topology is only known to the arguments' writer; the geometry stage's check needs the
    // draw's, which the indirect path does not have.
    const GLuint index = GLNameOf(indexBuffer);
    if (index != 0)
    {
        // An indexed indirect draw takes its indices from the bound element array buffer, so the
        // binding must be in place before the call.
        m_Api.BindElementArrayBuffer(index);
        m_Api.DrawElementsIndirect(kPrimitiveTriangles, argumentBuffer, argumentsOffset, IndexFormatOf(indexStride));
    }
    else
        m_Api.DrawArraysIndirect(kPrimitiveTriangles, argumentBuffer, argumentsOffset);
    ++m_Stats.draws.drawCalls;
    RecordUseOf(indexBuffer);
    for (int i = 0; i < streamCount; ++i)
        RecordUseOf(vertexBuffers != nullptr ? vertexBuffers[i] : nullptr);
    if (BufferGLES* argumentsRecord = m_ComputeBuffers->Find(arguments))
        RecordUseOf(argumentsRecord);
    AfterDrawCall();
}

// Shared by the draws whose shader builds its vertices from the vertex and instance numbers alone.
// An index buffer name of 0 selects a plain draw; indexOffset is in bytes, not in indices.
void GfxDeviceGLES::DrawWithoutVertexBuffers(GfxPrimitiveType topology, GLuint indexBuffer, uintptr_t indexOffset,
                                             int count, int instanceCount, int indexFormat)
{
    if (m_Programs->GetProgram() == nullptr || count <= 0 || instanceCount < 0)
        return;
    // No attribute of the program is fed: every location from 1 up is disabled.
    static const VertexChannelsInfo kNoChannels = {};
    BindVertexAttributesGLES(m_Api, 0, kNoChannels, nullptr, nullptr, 0, 0, nullptr);
    BeforeDrawCall();
    // Instance counts of 0 and 1 are both passed on as 0 and counted as one instance in the
    // statistics below.
    const GLsizei instances = instanceCount > 1 ? GLsizei(instanceCount) : 0;
    if (indexBuffer != 0)
    {
        m_Api.BindElementArrayBuffer(indexBuffer);
        m_Api.DrawElements(topology, indexOffset, GLsizei(count), 0, instances, indexFormat);
    }
    else
        m_Api.DrawArrays(topology, 0, GLsizei(count), instances);
    // The products are 64-bit because instancing outgrows 32 bits quickly: 100000 instances of
    // 50000 vertices are 5000000000 vertices.
    const uint64_t n = instanceCount > 0 ? uint64_t(instanceCount) : 1;
    ++m_Stats.draws.drawCalls;
    ++m_Stats.draws.batches;
    m_Stats.draws.triangles += n * PrimitiveCountGLES(topology, uint64_t(count));
    m_Stats.draws.vertices += n * uint64_t(count);
    AfterDrawCall();
}

// With no index buffer the offset and the index format passed here go unused.
void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    DrawWithoutVertexBuffers(topology, 0, 0, vertexCount, instanceCount, kIndexFormat16);
}

void GfxDeviceGLES::DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                          int instanceCount, uint32_t firstIndex)
{
    if (indexBuffer == nullptr)
        return;
    const int indexSize = indexBuffer->GetDesc().stride == 4 ? 4 : 2;
    // The first index becomes a byte offset: firstIndex = 30 is byte 60 with 16-bit indices and
    // byte 120 with 32-bit ones. It is widened before the multiplication so that a large index
    // does not wrap at 32 bits where pointers are 64-bit.
    DrawWithoutVertexBuffers(topology, GLNameOf(indexBuffer), uintptr_t(firstIndex) * indexSize, indexCount,
                             instanceCount, IndexFormatOf(indexSize));
    RecordUseOf(indexBuffer);
}

// The common first half of the two indirect draws below. A nonzero result means BeforeDrawCall has
// run and the caller must draw and then call AfterDrawCall; 0 means it has not run, and the caller
// must leave without either. The caller checks beforehand that a program is set.
GLuint GfxDeviceGLES::PrepareIndirectDrawWithoutVertexBuffers(ComputeBufferID arguments)
{
    const GLuint argumentBuffer = m_ComputeBuffers->PrepareIndirectArguments(arguments);
    if (argumentBuffer == 0)
        return 0;
    // Set ahead of BeforeDrawCall for the same reason as in DrawBuffersIndirect: the barriers go
    // out there.
    m_Barriers.SetRequiredMask(MemoryBarriersGLES::kIndirectDrawMask);
    static const VertexChannelsInfo kNoChannels = {};
    BindVertexAttributesGLES(m_Api, 0, kNoChannels, nullptr, nullptr, 0, 0, nullptr);
    BeforeDrawCall();
    return argumentBuffer;
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    // Checked before the arguments are prepared, so a draw without a program leaves no barrier
    // mask behind.
    if (m_Programs->GetProgram() == nullptr)
        return;
    const GLuint argumentBuffer = PrepareIndirectDrawWithoutVertexBuffers(arguments);
    if (argumentBuffer == 0)
        return;
    m_Api.DrawArraysIndirect(topology, argumentBuffer, offset);
    ++m_Stats.draws.drawCalls;
    AfterDrawCall();
}

void GfxDeviceGLES::DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                  ComputeBufferID arguments, uint32_t offset)
{
    if (m_Programs->GetProgram() == nullptr || indexBuffer == nullptr)
        return;
    const GLuint argumentBuffer = PrepareIndirectDrawWithoutVertexBuffers(arguments);
    if (argumentBuffer == 0)
        return;
    // Bound after the preparation and directly ahead of the draw that reads it, so no step in
    // between can replace the binding.
    m_Api.BindElementArrayBuffer(GLNameOf(indexBuffer));
    m_Api.DrawElementsIndirect(topology, argumentBuffer, offset, IndexFormatOf(indexBuffer->GetDesc().stride));
    ++m_Stats.draws.drawCalls;
    RecordUseOf(indexBuffer);
    AfterDrawCall();
}

// Draws many items with one program and one full preparation. Constants and per-instance arrays of
// all items are uploaded together up front, and each item then only binds its part of those
// buffers. Between items the facing, textures, uniform ranges and attributes change, but not the
// program's own values.
void GfxDeviceGLES::DrawBuffersBatched(const BatchDrawGLES& batch)
{
    const GlslGpuProgramGLES* program = m_Programs->GetProgram();
    if (program == nullptr || batch.items == nullptr || batch.itemCount == 0)
        return;
    const GraphicsCapsGLES& caps = m_Api.GetCaps().glesCaps;
    DataBuffersGLES& pool = DataBuffersGLES::Get();

    // Every item's constants in one buffer, each block at the aligned stride.
    uint32_t stride = 0;
    // Stays null when the batch has no constants, and the binding step in the loop is then
    // skipped.
    DataBufferGLES* constants =
        batch.constants != nullptr && batch.constantSize != 0
            ? UploadBatchConstantsGLES(pool, caps, batch.constants, batch.constantSize, batch.itemCount, stride)
            : nullptr;
    // Every item's per-instance array in chunks that fit one uniform block.
    std::vector<BatchChunkGLES> chunks;
    DataBufferGLES* arrays = nullptr;
    const bool instanceArrays = BatchDrawGLES::IsEnabled(batch.instanceArrayBinding);
    if (instanceArrays)
    {
        // One entry per item, even for items without geometry, whose entry stays empty. This keeps
        // positions in the list equal to item numbers, which the chunks refer back to.
        std::vector<BatchArrayGLES> lists(batch.itemCount);
        for (uint32_t i = 0; i < batch.itemCount; ++i)
            if (const BatchGeometryGLES* geometry = batch.items[i].geometry)
                lists[i] = BatchArrayGLES{geometry->arrayCount, geometry->arrayElementSize, geometry->arrayData};
        arrays = UploadBatchArraysGLES(pool, caps, lists.data(), batch.itemCount, chunks);
    }

    // Called once for the whole batch, after the uploads, so their buffer work does not fall
    // between the preparation and the draws.
    BeforeDrawCall();
    const int geometryTopology = program->HasStage(kGlslStageGeometry) ? program->GetGeometryInputTopology() : -1;
    size_t nextChunk = 0;
    for (uint32_t i = 0; i < batch.itemCount; ++i)
    {
        const BatchItemGLES& item = batch.items[i];
        SetBackfaceMode((item.flags & BatchItemGLES::kFlipped) != 0);
        // An item with no textures sets none, so it does not clear what an earlier item has bound.
        if (item.fragmentTextureCount > 0)
            SetTextures(kShaderFragment, item.fragmentTextureCount, item.fragmentTextures);
        const BatchGeometryGLES* geometry = item.geometry;
        // An index buffer is not required: its name is then 0 and the range is drawn without
        // indices.
        const bool drawable =
            geometry != nullptr && geometry->declaration != nullptr && geometry->vertexBuffer != nullptr;
        VertexStreamGLES stream;
        const VertexChannelsInfo* layout = nullptr;
        if (drawable)
        {
            stream.buffer = GLNameOf(geometry->vertexBuffer);
            stream.stride = geometry->vertexBuffer->GetDesc().stride;
            layout = &static_cast<VertexDeclarationGLES*>(geometry->declaration)->GetLayout();
            // The attribute cache is used only with base-vertex draws, where one set of pointers
            // fits the item's draws. In the other case it is invalidated, because it no longer
            // describes what the range code binds.
            if (caps.hasBaseVertexDraw)
                m_BoundAttributes.Bind(m_Api, program->GetInputChannelMask(), *layout, &stream, 1, nullptr);
            else
                m_BoundAttributes.Invalidate();
        }
        // The offset uses the aligned stride but the size is the real one: with a stride of 256
        // and constants of 80 bytes, item 3 binds 80 bytes from byte 768. Uniform buffer offsets
        // must be multiples of the alignment GL reports, hence the gap.
        if (constants != nullptr && BatchDrawGLES::IsEnabled(batch.itemConstantBinding))
            m_Api.BindUniformBufferRange(BatchDrawGLES::SlotOf(batch.itemConstantBinding), constants->GetBuffer(),
                                         GLintptr(uint64_t(i) * stride), GLsizeiptr(batch.constantSize));
        if ((item.flags & BatchItemGLES::kOwnResources) != 0)
        {
            if (item.ownBuffer != nullptr && BatchDrawGLES::IsEnabled(batch.itemBufferBinding))
                m_Api.BindUniformBuffer(BatchDrawGLES::SlotOf(batch.itemBufferBinding), GLNameOf(item.ownBuffer));
            if (item.vertexTextureCount > 0)
                SetTextures(kShaderVertex, item.vertexTextureCount, item.vertexTextures);
        }
        // The item's chunks follow one another in item order.
        const size_t firstChunk = nextChunk;
        // Must run before an undrawable item is skipped. With chunks for items 0, 0, 1 and 2, item
        // 0 takes the first two and item 1 the third; if item 1 left without taking its chunk,
        // that chunk would stay in front and item 2 would match nothing.
        while (nextChunk < chunks.size() && chunks[nextChunk].item == i)
            ++nextChunk;
        if (!drawable)
            continue;
        const DrawAttributeSourceGLES attributes{program->GetInputChannelMask(), layout, &stream, nullptr, 1, nullptr};
        const GLuint index = GLNameOf(geometry->indexBuffer);
        const int format = IndexFormatOf(geometry->indexStride);
        // Without instance arrays the item is one draw with its own instance count. With them the
        // loop below draws instead, and an item that has no chunks is not drawn.
        if (!instanceArrays)
            DrawBuffersRangesGLES(m_Api, attributes, &geometry->range, 1, index, format, geometryTopology, false,
                                  m_Stats.draws);
        for (size_t c = firstChunk; c < nextChunk && arrays != nullptr; ++c)
        {
            m_Api.BindUniformBufferRange(BatchDrawGLES::SlotOf(batch.instanceArrayBinding), arrays->GetBuffer(),
                                         GLintptr(chunks[c].offset), GLsizeiptr(chunks[c].bytes));
            DrawBuffersRange range = geometry->range;
            // Each chunk replaces the range's instance count with its own: 500 instances split
            // into chunks of 200, 200 and 100 take three draws. The instance number restarts in
            // each, matching the array bound at the chunk's offset.
            range.instanceCount = chunks[c].count;
            DrawBuffersRangesGLES(m_Api, attributes, &range, 1, index, format, geometryTopology, false, m_Stats.draws);
        }
        RecordUseOf(geometry->indexBuffer);
        RecordUseOf(geometry->vertexBuffer);
        RecordUseOf(item.ownBuffer);
    }
    // Repeated after the loop because the last item's draws came after its own invalidation; the
    // next draw must not rely on the cache.
    if (!caps.hasBaseVertexDraw)
        m_BoundAttributes.Invalidate();
    AfterDrawCall();
    for (DataBufferGLES* buffer : {constants, arrays})
    {
        if (buffer == nullptr)
            continue;
        // The use is recorded before the buffer goes back to the pool, so that the pool knows the
        // GPU may still be reading it. After the release this function must not touch the buffer
        // again.
        buffer->RecordUse();
        pool.ReleaseBuffer(buffer);
    }
}
