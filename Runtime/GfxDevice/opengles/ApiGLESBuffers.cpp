/*
 * Binds, fills, maps, copies and deletes OpenGL ES buffer objects while recording what is bound,
 * so that a repeated bind can be skipped when UseCache() allows it. Plain bindings are recorded in
 * m_Buffers by kind, indexed ones in an array per target. The update methods first call
 * BindBuffer, then issue their GL call on the target it returns, which may differ from the kind
 * asked for. A record has to change together with the GL binding it mirrors, or a later bind is
 * skipped wrongly.
 */
#include <cstring>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Returns the target that was really bound, for the caller's next GL call; an out-of-range kind
// gives 0 and binds nothing.
GLenum ApiGLES::BindBuffer(GLuint buffer, int kind)
{
    GLES_CHECK_CONTEXT("BindBuffer");
    FAIL_IF_V(kind < 0 || kind >= kBufferKindCount, 0, "OpenGL ES: buffer kind %d out of range", kind);
    // Updates go through one generic binding point so that they never disturb the vertex-array
    // or element bindings (Mali drivers want the real targets).
    if (!m_Caps->glesCaps.useRealBufferTargets)
        kind = m_Caps->glesCaps.bufferUpdateKind;
    const GLenum target = GetBufferTargetGLES(kind);
    if (kind == kBufferElementArray)
    {
        BindElementArrayBuffer(buffer);
        return target;
    }
    // Just the kinds below 6 are recorded in m_Buffers; higher ones are bound on each call with
    // nothing recorded.
    if (kind < 6)
    {
        if (!UseCache() || m_Buffers[kind] != buffer)
            gl.glBindBuffer(target, buffer);
        m_Buffers[kind] = buffer;
    }
    else
    {
        gl.glBindBuffer(target, buffer);
    }
    return target;
}

void ApiGLES::BindElementArrayBuffer(GLuint buffer)
{
    GLES_CHECK_CONTEXT("BindElementArrayBuffer");
    if (UseCache() && m_Buffers[kBufferElementArray] == buffer)
        return;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    m_Buffers[kBufferElementArray] = buffer;
    // The element binding is part of the bound vertex array, so a new buffer here alters that
    // vertex array.
    m_VertexArrayChanged = true;
}

// Kinds without a record give 0, the same as nothing bound. The element entry can read as -1 after
// BindVertexArray, meaning unknown.
GLuint ApiGLES::GetBoundBuffer(int kind) const
{
    return kind >= 0 && kind < 6 ? m_Buffers[kind] : 0;
}

GLuint ApiGLES::GetUniformBufferBinding(int index) const
{
    return index >= 0 && index < kUniformBufferSlotsGLES ? m_UniformBuffers[index].name : 0;
}

void ApiGLES::BindUniformBuffer(int index, GLuint buffer)
{
    GLES_CHECK_CONTEXT("BindUniformBuffer");
    FAIL_IF(index < 0 || index >= kUniformBufferSlotsGLES, "OpenGL ES: uniform buffer slot %d out of range", index);
    RangeBinding& slot = m_UniformBuffers[index];
    // Offset 0 with size 0 stands for a whole-buffer binding. After a range bind of buffer 7 at
    // offset 256, asking for buffer 7 here still rebinds, since 256 differs from 0.
    if (UseCache() && slot.name == buffer && slot.offset == 0 && slot.size == 0)
        return;
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(index), buffer);
    slot = RangeBinding{buffer, 0, 0};
}

void ApiGLES::BindUniformBufferRange(int index, GLuint buffer, GLintptr offset, GLsizeiptr size)
{
    GLES_CHECK_CONTEXT("BindUniformBufferRange");
    FAIL_IF(index < 0 || index >= kUniformBufferSlotsGLES, "OpenGL ES: uniform buffer slot %d out of range", index);
    RangeBinding& slot = m_UniformBuffers[index];
    if (UseCache() && slot.name == buffer && slot.offset == offset && slot.size == size)
        return;
    gl.glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(index), buffer, offset, size);
    slot = RangeBinding{buffer, offset, size};
}

void ApiGLES::BindShaderStorageBuffer(int index, GLuint buffer)
{
    GLES_CHECK_CONTEXT("BindShaderStorageBuffer");
    FAIL_IF(index < 0 || index >= kShaderStorageSlotsGLES, "OpenGL ES: storage buffer slot %d out of range", index);
    if (UseCache() && m_ShaderStorageBuffers[index] == buffer)
        return;
    gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), buffer);
    m_ShaderStorageBuffers[index] = buffer;
}

void ApiGLES::BindAtomicCounterBuffer(int index, GLuint buffer)
{
    GLES_CHECK_CONTEXT("BindAtomicCounterBuffer");
    FAIL_IF(index < 0 || index >= kAtomicCounterSlotsGLES, "OpenGL ES: atomic counter slot %d out of range", index);
    if (UseCache() && m_AtomicCounterBuffers[index] == buffer)
        return;
    gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(index), buffer);
    m_AtomicCounterBuffers[index] = buffer;
}

GLuint ApiGLES::CreateBuffer(int kind, GLsizeiptr size, const void* data, GLenum usage)
{
    GLES_CHECK_CONTEXT("CreateBuffer");
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    const GLenum target = BindBuffer(buffer, kind);
    gl.glBufferData(target, size, data, usage);
    return buffer;
}

// Takes the name by reference and leaves -1 in it, so a second call with the same variable returns
// early, as does 0.
void ApiGLES::DeleteBuffer(GLuint& buffer)
{
    GLES_CHECK_CONTEXT("DeleteBuffer");
    if (buffer == 0 || buffer == static_cast<GLuint>(-1))
        return;
    const GraphicsCapsGLES& g = m_Caps->glesCaps;
    const bool compute = (m_Caps->shaderCapsFlags & 0x4000) != 0;
    // Binds directly, since BindBuffer may swap the kind for bufferUpdateKind and leave this slot
    // untouched. Clearing the record matters because glGenBuffers can hand out a deleted name
    // again: a stale match would then skip a bind that is needed.
    auto unbind = [this, buffer](int kind) {
        if (m_Buffers[kind] == buffer)
        {
            gl.glBindBuffer(GetBufferTargetGLES(kind), 0);
            m_Buffers[kind] = 0;
        }
    };
    unbind(kBufferArray);
    if (m_Buffers[kBufferElementArray] == buffer)
        BindElementArrayBuffer(0);
    if (g.hasCopyBuffer)
    {
        unbind(kBufferCopyRead);
        unbind(kBufferCopyWrite);
    }
    if (compute)
        unbind(kBufferDispatchIndirect);
    if (g.hasIndirectDraw)
        unbind(kBufferDrawIndirect);
    for (int i = 0; i < kUniformBufferSlotsGLES; ++i)
    {
        // Compares the name alone, so a range binding of this buffer is released too.
        if (m_UniformBuffers[i].name == buffer)
            BindUniformBuffer(i, 0);
    }
    for (int i = 0; i < kTransformFeedbackSlotsGLES; ++i)
    {
        if (m_TransformFeedbackBuffers[i] == buffer)
        {
            gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLuint>(i), 0);
            m_TransformFeedbackBuffers[i] = 0;
        }
    }
    for (int i = 0; i < kShaderStorageSlotsGLES; ++i)
    {
        if (m_ShaderStorageBuffers[i] == buffer)
            BindShaderStorageBuffer(i, 0);
    }
    for (int i = 0; i < kAtomicCounterSlotsGLES; ++i)
    {
        if (m_AtomicCounterBuffers[i] == buffer)
            BindAtomicCounterBuffer(i, 0);
    }
    gl.glDeleteBuffers(1, &buffer);
    buffer = static_cast<GLuint>(-1);
}

void ApiGLES::BufferData(GLuint buffer, int kind, GLsizeiptr size, const void* data, GLenum usage)
{
    GLES_CHECK_CONTEXT("BufferData");
    // The bind is issued and recorded by gCurrentApiGLES, so call this on the current instance;
    // otherwise this object's records miss it.
    const GLenum target = gCurrentApiGLES->BindBuffer(buffer, kind);
    gl.glBufferData(target, size, data, usage);
}

void ApiGLES::BufferSubData(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size, const void* data)
{
    GLES_CHECK_CONTEXT("BufferSubData");
    const GLenum target = gCurrentApiGLES->BindBuffer(buffer, kind);
    gl.glBufferSubData(target, offset, size, data);
}

void* ApiGLES::MapBufferRange(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size, GLbitfield access)
{
    GLES_CHECK_CONTEXT("MapBufferRange");
    FAIL_IF_V(gl.glMapBufferRange == nullptr, nullptr, "OpenGL ES: the driver cannot map buffer ranges");
    const GLenum target = gCurrentApiGLES->BindBuffer(buffer, kind);
    return gl.glMapBufferRange(target, offset, size, access);
}

void ApiGLES::UnmapBuffer(GLuint buffer, int kind)
{
    GLES_CHECK_CONTEXT("UnmapBuffer");
    // Other binds may have happened since the mapping, and GL unmaps whatever the target holds, so
    // the buffer is bound again.
    const GLenum target = gCurrentApiGLES->BindBuffer(buffer, kind);
    gl.glUnmapBuffer(target);
}

// GL counts offset from the start of the mapping, not of the buffer: after mapping at 256, offset
// 16 flushes from byte 272. The mapping needs GL_MAP_FLUSH_EXPLICIT_BIT.
void ApiGLES::FlushMappedBufferRange(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size)
{
    GLES_CHECK_CONTEXT("FlushMappedBufferRange");
    const GLenum target = gCurrentApiGLES->BindBuffer(buffer, kind);
    gl.glFlushMappedBufferRange(target, offset, size);
}

void ApiGLES::CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset,
                                GLsizeiptr size)
{
    GLES_CHECK_CONTEXT("CopyBufferSubData");
    const GLenum target = BindBuffer(destination, kBufferCopyWrite);
    if (!UseCache() || m_Buffers[kBufferCopyRead] != source)
        gl.glBindBuffer(GL_COPY_READ_BUFFER, source);
    m_Buffers[kBufferCopyRead] = source;
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, target, sourceOffset, destinationOffset, size);
}

void ApiGLES::ClearBuffer(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size)
{
    GLES_CHECK_CONTEXT("ClearBuffer");
    // Invalidating lets the driver drop the old bytes instead of preserving them, which is fine as
    // memset rewrites the whole range. If mapping fails, the contents stay as they were and the
    // caller isn't told.
    void* mapped = MapBufferRange(buffer, kind, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped == nullptr)
        return;
    memset(mapped, 0, static_cast<size_t>(size));
    UnmapBuffer(buffer, kind);
}
