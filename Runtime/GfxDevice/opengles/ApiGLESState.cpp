/*
 * Sets fixed-function state, vertex attributes and debug labels, skipping GL calls whose effect is
 * already recorded. Enable and Disable keep one bit per capability in m_Enabled, and the cull,
 * stencil and polygon setters go through them so that those bits stay true. With UseCache() off,
 * calls such as Enable reach GL regardless, while the records are still updated. Vertex attributes
 * have their own enable mask, their own records and a change counter shared with vertex array
 * binding.
 */
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

void ApiGLES::Enable(int capability)
{
    GLES_CHECK_CONTEXT("Enable");
    FAIL_IF(capability < 0 || capability >= kCapabilityCount, "OpenGL ES: capability %d out of range", capability);
    const uint32_t bit = 1u << capability;
    if (UseCache() && (m_Enabled & bit))
        return;
    gl.glEnable(GetCapabilityGLES(capability));
    m_Enabled |= bit;
}

void ApiGLES::Disable(int capability)
{
    GLES_CHECK_CONTEXT("Disable");
    FAIL_IF(capability < 0 || capability >= kCapabilityCount, "OpenGL ES: capability %d out of range", capability);
    const uint32_t bit = 1u << capability;
    if (UseCache() && !(m_Enabled & bit))
        return;
    gl.glDisable(GetCapabilityGLES(capability));
    m_Enabled &= ~bit;
}

void ApiGLES::SetCullMode(int mode)
{
    GLES_CHECK_CONTEXT("SetCullMode");
    FAIL_IF(mode < 0 || mode > 2, "OpenGL ES: cull mode %d out of range", mode);
    if (UseCache() && m_CullMode == mode)
        return;
    m_CullMode = mode;
    // Mode 0 turns culling off and leaves the GL face as it was; 1 culls front faces and 2 back
    // faces. The face is set again on return from 0, since m_CullMode no longer matches.
    if (mode == 0)
    {
        Disable(kCapCullFace);
        return;
    }
    gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
    Enable(kCapCullFace);
}

// The state is compared by address, so changing a record in place while it is current goes
// unnoticed. The reference is compared separately, as it comes in beside the record.
void ApiGLES::SetStencilState(const GfxStencilState* state, int reference)
{
    GLES_CHECK_CONTEXT("SetStencilState");
    FAIL_IF(state == nullptr, "OpenGL ES: SetStencilState without a state");
    // Stencil records live as long as the device: the same record means the same state.
    if (m_StencilState == state && m_StencilReference == reference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->enabled)
        Enable(kCapStencilTest);
    else
        Disable(kCapStencilTest);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int face = 0; face < 2; ++face)
    {
        gl.glStencilFuncSeparate(faces[face], GetCompareFunctionGLES(state->func[face]), reference, state->readMask);
        gl.glStencilOpSeparate(faces[face], GetStencilOperationGLES(state->fail[face]),
                               GetStencilOperationGLES(state->depthFail[face]), GetStencilOperationGLES(state->pass[face]));
    }
    gl.glStencilMask(state->writeMask);
}

void ApiGLES::SetPolygonMode(bool wireframe)
{
    GLES_CHECK_CONTEXT("SetPolygonMode");
    if (!m_Caps->glesCaps.hasPolygonMode || gl.glPolygonMode == nullptr)
        return;
    const int mode = wireframe ? 1 : 0;
    if (UseCache() && m_PolygonMode == mode)
        return;
    m_PolygonMode = mode;
    if (wireframe)
    {
        // Lines take polygon offset from their own switch, so it is turned on for wireframe and
        // off for fill.
        Enable(kCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        Disable(kCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

void ApiGLES::SetClipDistances(uint32_t mask)
{
    GLES_CHECK_CONTEXT("SetClipDistances");
    if (!m_Caps->glesCaps.hasClipDistances)
        return;
    if (UseCache() && m_ClipDistances == mask)
        return;
    // XOR leaves just the bits that differ: going from 0b0011 to 0b0110 gives 0b0101, so distance
    // 0 is disabled and 2 enabled. Without the cache all eight are sent.
    const uint32_t changed = UseCache() ? (m_ClipDistances ^ mask) : 0xFFu;
    for (uint32_t bit = 0; bit < 8; ++bit)
    {
        if (!(changed & (1u << bit)))
            continue;
        if (mask & (1u << bit))
            gl.glEnable(GL_CLIP_DISTANCE0 + bit);
        else
            gl.glDisable(GL_CLIP_DISTANCE0 + bit);
    }
    m_ClipDistances = mask;
}

void ApiGLES::SetPatchVertices(int count)
{
    GLES_CHECK_CONTEXT("SetPatchVertices");
    if (gl.glPatchParameteri == nullptr || (UseCache() && m_PatchVertices == count))
        return;
    gl.glPatchParameteri(GL_PATCH_VERTICES, count);
    m_PatchVertices = count;
}

void ApiGLES::SetObjectLabel(int kind, GLuint name, const char* text)
{
    GLES_CHECK_CONTEXT("SetObjectLabel");
    if (!m_Caps->glesCaps.hasDebugLabels || text == nullptr)
        return;
    const GLenum identifier = m_Formats->GetLabelIdentifier(kind);
    FAIL_IF(identifier == 0, "OpenGL ES: label object kind %d out of range", kind);
    // The two entry points mark a null-terminated string differently: a negative length for
    // glObjectLabel, 0 for glLabelObjectEXT.
    if (gl.glObjectLabel != nullptr)
        gl.glObjectLabel(identifier, name, -1, text);
    else if (gl.glLabelObjectEXT != nullptr)
        gl.glLabelObjectEXT(identifier, name, 0, text);
}

// A nonzero stride reads the attribute from buffer at a byte offset; stride 0 makes it a constant,
// with formatIndex and offset choosing the value.
void ApiGLES::SetVertexAttrib(int attribute, GLuint buffer, int formatIndex, int components, GLsizei stride,
                              uintptr_t offset)
{
    GLES_CHECK_CONTEXT("SetVertexAttrib");
    FAIL_IF(attribute < 0 || attribute >= kMaxVertexAttributesGLES, "OpenGL ES: vertex attribute %d out of range",
            attribute);
    const uint32_t bit = 1u << attribute;
    // The array switch has its own mask and is settled before the record check, so the early
    // return below cannot skip it.
    if (stride != 0 && (!UseCache() || !(m_EnabledAttributes & bit)))
    {
        gl.glEnableVertexAttribArray(static_cast<GLuint>(attribute));
        m_EnabledAttributes |= bit;
    }
    else if (stride == 0 && (!UseCache() || (m_EnabledAttributes & bit)))
    {
        gl.glDisableVertexAttribArray(static_cast<GLuint>(attribute));
        m_EnabledAttributes &= ~bit;
    }
    VertexAttribute& record = m_Attributes[attribute];
    if (UseCache() && record.buffer == buffer && record.format == formatIndex && record.components == components &&
        record.stride == stride && record.offset == offset)
        return;
    ++m_AttributeChanges;
    record = VertexAttribute{buffer, static_cast<int16_t>(formatIndex), static_cast<int16_t>(components), stride, offset};
    if (stride != 0)
    {
        // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at that moment, so
        // the bind must come first.
        if (!UseCache() || m_Buffers[kBufferArray] != buffer)
            gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        m_Buffers[kBufferArray] = buffer;
        const VertexFormatGLES format = m_Formats->GetVertexFormat(formatIndex);
        const void* pointer = reinterpret_cast<const void*>(offset);
        if ((format.flags & VertexFormatGLES::kFlagInteger) && gl.glVertexAttribIPointer != nullptr)
            gl.glVertexAttribIPointer(static_cast<GLuint>(attribute), components, format.type, stride, pointer);
        else
            gl.glVertexAttribPointer(static_cast<GLuint>(attribute), components, format.type,
                                     (format.flags & VertexFormatGLES::kFlagNormalized) ? GL_TRUE : GL_FALSE, stride,
                                     pointer);
        return;
    }
    // A constant attribute: what the offset word selects.
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (formatIndex != 0)
    {
        const uint32_t word = static_cast<uint32_t>(offset);
        // Rotating right by 2 divides a multiple of 4 by 4: offset 4 selects entry 1, all ones,
        // and 16 selects entry 4, {1, 0, 0, 0}. For other offsets the low bits move to the top, so
        // 5 becomes 0x40000001, fails the range test and gives zeros, as does 20, which becomes 5.
        const uint32_t selector = (word >> 2) | (word << 30);
        static const float kConstants[5][4] = {
            {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 0}};
        const float* chosen = selector >= 1 && selector <= 4 ? kConstants[selector] : kConstants[0];
        for (int i = 0; i < 4; ++i)
            value[i] = chosen[i];
    }
    else if (offset != 0)
    {
        // With format 0, a nonzero offset gives {1, 0, 0, -1} and a zero offset gives {0, 0, -1,
        // 0}.
        value[0] = 1.0f;
        value[3] = -1.0f;
    }
    else
    {
        value[2] = -1.0f;
    }
    gl.glVertexAttrib4fv(static_cast<GLuint>(attribute), value);
}

void ApiGLES::DisableVertexAttrib(int attribute)
{
    GLES_CHECK_CONTEXT("DisableVertexAttrib");
    FAIL_IF(attribute < 0 || attribute >= kMaxVertexAttributesGLES, "OpenGL ES: vertex attribute %d out of range",
            attribute);
    const uint32_t bit = 1u << attribute;
    if (!UseCache() || (m_EnabledAttributes & bit))
    {
        gl.glDisableVertexAttribArray(static_cast<GLuint>(attribute));
        m_EnabledAttributes &= ~bit;
        ++m_AttributeChanges;
    }
    m_Attributes[attribute].buffer = 0;
    // Format -1 matches no real format index, so the next SetVertexAttrib cannot take its early
    // return and describes the attribute anew.
    m_Attributes[attribute].format = -1;
}

// True means the query was issued, not that a label exists. The size counts the terminator, and
// length may be null.
bool ApiGLES::GetObjectLabel(int kind, GLuint name, GLsizei size, GLsizei* length, char* text)
{
    GLES_CHECK_CONTEXT("GetObjectLabel");
    if (!m_Caps->glesCaps.hasDebugLabels || text == nullptr || size <= 0)
        return false;
    const GLenum identifier = m_Formats->GetLabelIdentifier(kind);
    FAIL_IF_V(identifier == 0, false, "OpenGL ES: label object kind %d out of range", kind);
    if (gl.glGetObjectLabel != nullptr)
        gl.glGetObjectLabel(identifier, name, size, length, text);
    else if (gl.glGetObjectLabelEXT != nullptr)
        gl.glGetObjectLabelEXT(identifier, name, size, length, text);
    else
        return false;
    return true;
}
