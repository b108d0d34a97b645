/*
 * Keeps one process-wide record of the GL state that the shell's surface code sets, and passes
 * some of the changes on to the running device. LiveApi decides on each call whether the device
 * can be reached, so the same entry may update both at one moment and only the record at another.
 * The getters read the record alone, while the extension test prefers the driver and falls back to
 * the stored string. No lock guards the record, so callers have to keep to one thread at a time.
 */
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include <cstring>
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// A default-constructed value is the start state that ResetStateGLES assigns, so a new field needs
// an initialiser here to be reset. The surface pointers in the back buffers are not owned.
struct StateGLES
{
    core::string extensions;
    FramebufferBindingGLES framebuffers[kFramebufferSlotCountGLES];
    void* currentContext = kNoContextGLES;
    uint32_t textureUnits[kTextureUnitCountGLES] = {};
    // Only the first backBufferCount entries are in use.
    BackBufferGLES backBuffers[kBackBufferCountGLES];
    int backBufferCount = 0;
};

StateGLES& State()
{
    // Built on the first call, so the record is usable even from another file's static
    // initialisation.
    static StateGLES s_State;
    return s_State;
}

bool IsTextureUnit(int unit)
{
    return unit >= 0 && unit < kTextureUnitCountGLES;
}

// The running OpenGL ES device's call layer, when its context is current on the calling thread
// (the main thread inside the device's ownership bracket, or the device's own thread). Another
// context current here (a display record's, inside the shell's scope) is not the device's: its
// bindings are the shell's own.
ApiGLES* LiveApi()
{
    GfxDeviceGLES* device = GetRunningDeviceGLES();
    EAGLContext* current = EAGLContext::GetCurrentContext();
    // The null test on current matters when there is no main context either: two nulls would
    // otherwise compare equal.
    if (device == nullptr || current == nullptr || current != GetMainGLContext())
        return nullptr;
    return &device->GetApi();
}
} // namespace

void SetExtensionStringGLES(const char* extensions)
{
    State().extensions = extensions != nullptr ? extensions : "";
}

bool HasExtensionGLES(const char* name)
{
    // Tested before the driver is asked, so the switch also holds for a running device.
    if (name == nullptr || name[0] == '\0' || HasARGV("no-extensions"))
        return false;
    // A running device answers from the driver.
    if (ApiGLES* api = LiveApi())
        return api->QueryExtension(name);
    // A whole token: "GL_EXT_a" is not found inside "GL_EXT_ab".
    const core::string& all = State().extensions;
    const size_t length = std::strlen(name);
    size_t start = 0;
    // Looking for "GL_EXT_b" in "GL_EXT_a GL_EXT_b": the first token spans 0 to 8 and differs,
    // start becomes 9, no further space sets end to 17, and the 8 characters match. A doubled
    // space gives an empty token, which a non-empty name cannot equal.
    while (start < all.size())
    {
        size_t end = all.find(' ', start);
        if (end == core::string::npos)
            end = all.size();
        // Comparing lengths first keeps memcmp inside the token.
        if (end - start == length && std::memcmp(all.data() + start, name, length) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void BindFramebufferGLES(int slot, uint32_t framebuffer)
{
    FAIL_IF(slot < 0 || slot >= kFramebufferSlotCountGLES, "Framebuffer binding slot %d out of range", slot);
    StateGLES& state = State();
    state.framebuffers[slot].framebuffer = framebuffer;
    state.framebuffers[slot].context = state.currentContext;
    if (ApiGLES* api = LiveApi())
        api->BindFramebuffer(slot, ContextObjectGLES{framebuffer, api->GetContext()});
}

FramebufferBindingGLES GetFramebufferBindingGLES(int slot)
{
    if (slot < 0 || slot >= kFramebufferSlotCountGLES)
        return FramebufferBindingGLES();
    return State().framebuffers[slot];
}

bool SetCurrentContextGLES(void* context)
{
    if (context == kNoContextGLES)
        return false;
    State().currentContext = context;
    // LiveApi looks at the context EAGL has current, not at the argument, so the record can change
    // without the call layer being told.
    if (ApiGLES* api = LiveApi())
        api->SetContext(context);
    return true;
}

void* GetCurrentContextGLES()
{
    return State().currentContext;
}

void BindTextureUnitGLES(int unit, uint32_t texture)
{
    FAIL_IF(!IsTextureUnit(unit), "Texture unit %d out of range", unit);
    // Only the record changes here; nothing is bound in GL.
    State().textureUnits[unit] = texture;
}

uint32_t GetTextureUnitGLES(int unit)
{
    return IsTextureUnit(unit) ? State().textureUnits[unit] : 0;
}

void ForgetTextureGLES(uint32_t texture)
{
    if (texture == 0)
        return;
    // No early exit, as one texture can sit in several units: with 7 in units 0 and 3, both become
    // 0.
    for (uint32_t& bound : State().textureUnits)
    {
        if (bound == texture)
            bound = 0;
    }
    if (GfxDeviceGLES* device = LiveApi() != nullptr ? GetRunningDeviceGLES() : nullptr)
    {
        device->GetApi().UnbindTextureEverywhere(texture);
        device->GetState().ForgetTextureName(texture);
    }
}

bool RegisterBackBufferGLES(uint32_t framebuffer, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FAIL_IF_V(color == nullptr || depth == nullptr, false,
              "A back buffer needs a colour and a depth surface (framebuffer %u)", framebuffer);
    // The running device's render-target manager binds the shell's framebuffer for that pair.
    if (GfxDeviceGLES* device = LiveApi() != nullptr ? GetRunningDeviceGLES() : nullptr)
    {
        GfxRenderTargetSetup setup;
        FrameBufferGLES::InitSetup(setup, color, depth);
        device->GetFramebuffers().RegisterFramebuffer(setup, ContextObjectGLES{framebuffer, device->GetApi().GetContext()});
    }
    StateGLES& state = State();
    for (int i = 0; i < state.backBufferCount; ++i)
    {
        // Replacing in place keeps each framebuffer in the table at most once, so the first match
        // in FindBackBufferGLES is the only one.
        if (state.backBuffers[i].framebuffer == framebuffer)
        {
            state.backBuffers[i].color = color;
            state.backBuffers[i].depth = depth;
            return true;
        }
    }
    // Checked after the search, so a full table still accepts a new pair for a framebuffer it
    // already holds.
    FAIL_IF_V(state.backBufferCount >= kBackBufferCountGLES, false,
              "Too many back buffers: framebuffer %u not registered (at most %d)", framebuffer, kBackBufferCountGLES);
    state.backBuffers[state.backBufferCount++] = BackBufferGLES{framebuffer, color, depth};
    return true;
}

bool FindBackBufferGLES(uint32_t framebuffer, BackBufferGLES& out)
{
    const StateGLES& state = State();
    for (int i = 0; i < state.backBufferCount; ++i)
    {
        if (state.backBuffers[i].framebuffer == framebuffer)
        {
            out = state.backBuffers[i];
            return true;
        }
    }
    // out is left untouched when nothing matches.
    return false;
}

void ResetStateGLES()
{
    // Only the record is cleared; the device and the registered surfaces are not touched.
    State() = StateGLES();
}
