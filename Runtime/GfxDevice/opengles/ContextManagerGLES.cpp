/*
 * Maps each platform context handle to an entry holding its framebuffer manager and the call
 * layer's record for it. MakeCurrent is the way in: it finds or makes the entry, selects it,
 * resets the call layer against its record and then notifies its framebuffer manager. The other
 * methods read or refresh whatever entry was selected last, and return empty objects when there is
 * none.
 */
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Platform/EGL/EAGLContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ContextManagerGLES::ContextManagerGLES(ApiGLES& api, DeviceStateGLES& state) : m_Api(api), m_State(state) {}

// Entries hold their framebuffer manager by plain pointer, so it has to be deleted before the
// entry.
ContextManagerGLES::~ContextManagerGLES()
{
    for (auto& entry : m_Entries)
    {
        TEVRA_DELETE(entry.second->framebuffers, kMemGfxDevice);
        TEVRA_DELETE(entry.second, kMemGfxDevice);
    }
}

ContextEntryGLES* ContextManagerGLES::MakeCurrent(void* handle)
{
    if (handle == kCurrentContextGLES)
    {
        handle = EAGLContext::GetCurrentContext();
        // With a main record, no current platform context also means the main one. This path skips
        // SetContext and only resets the state. A different current context falls through and gets
        // its own entry.
        if (m_Main != nullptr && (handle == nullptr || handle == m_Main->handle))
        {
            m_Current = m_Main;
            m_Api.ResetState(m_Current->record);
            m_Current->framebuffers->OnContextCurrent();
            return m_Current;
        }
    }
    if (handle == nullptr)
        return nullptr;
    m_Api.SetContext(handle);
    // The lookup is skipped when the handle is already selected, but the reset below still runs.
    if (m_Current == nullptr || m_Current->handle != handle)
    {
        auto found = m_Entries.find(handle);
        if (found == m_Entries.end())
        {
            ContextEntryGLES* entry = TEVRA_NEW(ContextEntryGLES, kMemGfxDevice)();
            entry->handle = handle;
            // Name 0 is GL's default framebuffer; the handle ties it to this context.
            entry->record.defaultFramebuffer = ContextObjectGLES{0, handle};
            entry->framebuffers = TEVRA_NEW(FrameBufferGLES, kMemGfxDevice)(m_Api, m_State);
            entry->framebuffers->InitDefaultFramebuffer(ContextObjectGLES{0, handle});
            found = m_Entries.emplace(handle, entry).first;
            if (m_Main == nullptr)
                m_Main = entry;
        }
        m_Current = found->second;
    }
    // The call layer's vertex array of the context is made (or found again) by the reset.
    m_Api.ResetState(m_Current->record);
    // Comes after the reset, so the framebuffer manager starts from the defaults just issued and
    // not from stale cached state.
    m_Current->framebuffers->OnContextCurrent();
    return m_Current;
}

ContextObjectGLES ContextManagerGLES::GetVertexArray()
{
    if (m_Current == nullptr)
        return ContextObjectGLES();
    // Taken by reference, so a vertex array made again here is stored in the record and found by
    // the next call.
    ContextObjectGLES& vertexArray = m_Current->record.defaultVertexArray;
    if (m_Api.GetCaps().glesCaps.useVertexArrayObjects && !m_Api.IsVertexArray(vertexArray))
        vertexArray = m_Api.CreateVertexArray();
    return vertexArray;
}

ContextObjectGLES ContextManagerGLES::GetDefaultFramebuffer() const
{
    return m_Current != nullptr ? m_Current->record.defaultFramebuffer : ContextObjectGLES();
}

// Follows the map's handle order and drops entries beyond capacity without a report, so the count
// never exceeds capacity.
int ContextManagerGLES::GetOtherFramebuffers(FrameBufferGLES** out, int capacity) const
{
    int count = 0;
    for (const auto& entry : m_Entries)
    {
        if (entry.second != m_Current && count < capacity)
            out[count++] = entry.second->framebuffers;
    }
    return count;
}
