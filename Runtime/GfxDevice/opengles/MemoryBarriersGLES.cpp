#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace
{
const GLbitfield kKindBits[MemoryBarriersGLES::kKindCount] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,  GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
} // namespace

int MemoryBarriersGLES::KindOf(GLbitfield bit)
{
    for (int i = 0; i < kKindCount; ++i)
        if (kKindBits[i] == bit)
            return i;
    return -1;
}

uint64_t MemoryBarriersGLES::GetLastBarrierTime(GLbitfield bit) const
{
    const int kind = KindOf(bit);
    return kind < 0 ? 0 : m_LastBarrier[kind];
}

bool MemoryBarriersGLES::NeedsBarrier(uint64_t writeTime, GLbitfield bit) const
{
    const int kind = KindOf(bit);
    return kind >= 0 && writeTime > m_LastBarrier[kind];
}

void MemoryBarriersGLES::MarkIfWrittenSince(uint64_t writeTime, GLbitfield bit)
{
    if (NeedsBarrier(writeTime, bit))
        m_Pending |= bit;
}

bool MemoryBarriersGLES::IssueIfNeeded(ApiGLES& api, uint64_t writeTime, GLbitfield bit)
{
    if (!NeedsBarrier(writeTime, bit))
        return false;
    api.gl.glMemoryBarrier(bit);
    m_LastBarrier[KindOf(bit)] = m_Clock;
    ++m_Clock;
    m_Pending &= ~bit;
    return true;
}

void MemoryBarriersGLES::FlushPending(ApiGLES& api)
{
    // The clock moves on even without a barrier: writes stamped for the operation that follows
    // must come after this point, or a barrier issued later for them would look stale and be
    // issued again by the draw after.
    const GLbitfield issued = m_Pending & m_Required;
    if (issued != 0)
    {
        api.gl.glMemoryBarrier(issued);
        for (int i = 0; i < kKindCount; ++i)
            if ((issued & kKindBits[i]) != 0)
                m_LastBarrier[i] = m_Clock;
        m_Pending &= ~issued;
    }
    ++m_Clock;
    m_Required = kDrawMask;
}
