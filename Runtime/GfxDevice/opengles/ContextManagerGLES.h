#pragma once
// The OpenGL ES device's records of the GL contexts it has rendered with. Framebuffer and
// vertex-array objects belong to one context, so each context gets its own render-target
// manager and vertex array; the first context recorded is the main one.
//
//   ContextManagerGLES contexts(api, state);
//   contexts.MakeCurrent(kCurrentContextGLES);    // the platform's current context
//   contexts.GetFramebuffers().FlushPendingState(false);
#include <map>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

class DeviceStateGLES;
class FrameBufferGLES;

// The handle that stands for "the context the platform has made current".
inline void* const kCurrentContextGLES = reinterpret_cast<void*>(uintptr_t(1));

struct ContextEntryGLES
{
    void* handle = nullptr;
    FrameBufferGLES* framebuffers = nullptr;
    ContextRecordGLES record;
};

class ContextManagerGLES
{
public:
    ContextManagerGLES(ApiGLES& api, DeviceStateGLES& state);
    ~ContextManagerGLES();
    ContextManagerGLES(const ContextManagerGLES&) = delete;
    ContextManagerGLES& operator=(const ContextManagerGLES&) = delete;

    // Selects the record of the context (made on first use) and has the call layer forget its
    // cached state and issue the defaults again. kCurrentContextGLES: the platform's current
    // context, the main record once one exists. Null when there is no context to select.
    ContextEntryGLES* MakeCurrent(void* handle);
    // The current record's render-target manager; the current record must exist.
    FrameBufferGLES& GetFramebuffers() const { return *m_Current->framebuffers; }
    bool HasCurrent() const { return m_Current != nullptr; }
    ContextEntryGLES* GetCurrent() const { return m_Current; }
    ContextEntryGLES* GetMain() const { return m_Main; }
    // The current record's vertex array, made again when it is no longer valid in its context.
    ContextObjectGLES GetVertexArray();
    ContextObjectGLES GetDefaultFramebuffer() const;
    size_t GetContextCount() const { return m_Entries.size(); }
    // The render-target managers of the contexts other than the current one (up to capacity);
    // their count.
    int GetOtherFramebuffers(FrameBufferGLES** out, int capacity) const;

private:
    ApiGLES& m_Api;
    DeviceStateGLES& m_State;
    std::map<void*, ContextEntryGLES*> m_Entries;
    ContextEntryGLES* m_Current = nullptr;
    ContextEntryGLES* m_Main = nullptr;
};
