/*
 * Routes GL calls through thunks that log them before passing them on. A lookup arrives at
 * LookupPlain or LookupExtension, and Hand files the name and its target under a member and a
 * variant and returns the thunk compiled for that pair. When called, the thunk uses the same two
 * numbers to log the name and fetch the target. Thunks are plain functions with no object behind
 * them, so this data lives in one process-wide state, and constructing a recorder empties the
 * slots an earlier one filled.
 */
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include "Platform/EGL/EAGLContext.h"

namespace
{
// Distinct function names one member may be looked up as (core name and extension variants).
constexpr int kVariants = 4;

struct RecorderState
{
    GLCallRecorder* active = nullptr;
    // The function each thunk forwards to; null makes the thunk a no-op that returns zero.
    void* real[kGLEntryPointCountGLES][kVariants] = {};
    // The name each slot was looked up as. An empty string marks a free slot, and slots fill from
    // variant 0 upward.
    std::string names[kGLEntryPointCountGLES][kVariants];
    std::vector<std::string> calls;
    std::vector<GLCallRecorder::ThreadedCall> threaded;
    std::mutex mutex;
};

RecorderState& State()
{
    static RecorderState s_State;
    return s_State;
}

template <int Member, int Variant, typename F>
struct Thunk;

// Splits the function pointer type into result and arguments, so that Call has the parameter list
// of the GL function it stands in for.
template <int Member, int Variant, typename R, typename... A>
struct Thunk<Member, Variant, R (*)(A...)>
{
    static R Call(A... arguments)
    {
        // Record releases the mutex before the target runs, so a stub may itself call thunks or
        // query the recorder without deadlock.
        GLCallRecorder::Record(Member, Variant);
        auto real = reinterpret_cast<R (*)(A...)>(GLCallRecorder::RealFunction(Member, Variant));
        if (real != nullptr)
            return real(arguments...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

template <int Member, typename F>
void* ThunkFor(int variant)
{
    // Template arguments must be compile-time constants, so the run-time variant is mapped by
    // hand. The cases must cover 0 to kVariants - 1.
    switch (variant)
    {
        case 0: return reinterpret_cast<void*>(&Thunk<Member, 0, F>::Call);
        case 1: return reinterpret_cast<void*>(&Thunk<Member, 1, F>::Call);
        case 2: return reinterpret_cast<void*>(&Thunk<Member, 2, F>::Call);
        default: return reinterpret_cast<void*>(&Thunk<Member, 3, F>::Call);
    }
}

void* ThunkOf(int member, int variant)
{
    switch (member)
    {
#define GLES_RECORDER_THUNK(name, type) \
    case kGLEntry_##name: return ThunkFor<kGLEntry_##name, type>(variant);
        GLES_ENTRY_POINT_LIST(GLES_RECORDER_THUNK)
#undef GLES_RECORDER_THUNK
        default: return nullptr;
    }
}

int MemberOf(const char* name)
{
    for (int i = 0; i < kGLEntryPointCountGLES; ++i)
    {
        if (strcmp(kGLEntryPointNamesGLES[i], name) == 0)
            return i;
    }
    // Stripping EXT here would give glDiscardFramebuffer, which is not the name of the member it
    // fills, so the pair is mapped explicitly.
    if (strcmp(name, "glDiscardFramebufferEXT") == 0)
        return kGLEntry_glInvalidateFramebuffer;
    // Tried only after the exact match fails: glBindVertexArrayOES loses OES and matches the
    // member glBindVertexArray.
    static const char* const kSuffixes[] = {"EXT", "OES", "KHR", "ARB", "NV", "IMG", "APPLE"};
    const size_t length = strlen(name);
    for (const char* suffix : kSuffixes)
    {
        const size_t suffixLength = strlen(suffix);
        if (length <= suffixLength || strcmp(name + length - suffixLength, suffix) != 0)
            continue;
        const std::string core(name, length - suffixLength);
        for (int i = 0; i < kGLEntryPointCountGLES; ++i)
        {
            if (core == kGLEntryPointNamesGLES[i])
                return i;
        }
    }
    return -1;
}
} // namespace

GLCallRecorder::GLCallRecorder(Driver driver) : m_Driver(driver)
{
    for (int i = 0; i < kGLEntryPointCountGLES; ++i)
        m_Exported.insert(kGLEntryPointNamesGLES[i]);
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.active = this;
    for (int i = 0; i < kGLEntryPointCountGLES; ++i)
    {
        for (int v = 0; v < kVariants; ++v)
        {
            state.real[i][v] = nullptr;
            state.names[i][v].clear();
        }
    }
    state.calls.clear();
    const GLEntryPointLookupGLES lookup = {&GLCallRecorder::LookupPlain, &GLCallRecorder::LookupExtension};
    // The previous lookup is kept for two uses: the real driver's functions are fetched through
    // it, and the destructor puts it back.
    m_Previous = SetGLEntryPointLookupGLES(&lookup);
}

GLCallRecorder::~GLCallRecorder()
{
    SetGLEntryPointLookupGLES(&m_Previous);
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.active = nullptr;
}

void GLCallRecorder::SetExportedNames(const std::set<std::string>& names)
{
    m_Exported = names;
}

void* GLCallRecorder::LookupPlain(const char* name)
{
    GLCallRecorder* active = State().active;
    return active != nullptr && name != nullptr ? active->Hand(name, false) : nullptr;
}

void* GLCallRecorder::LookupExtension(const char* name)
{
    GLCallRecorder* active = State().active;
    return active != nullptr && name != nullptr ? active->Hand(name, true) : nullptr;
}

void* GLCallRecorder::Hand(const char* name, bool extension)
{
    m_LookedUp.insert(name);
    void* real = nullptr;
    if (m_Driver == kRealDriver)
    {
        // A stub set for the name answers in place of the driver's function.
        auto stub = m_Stubs.find(name);
        real = stub != m_Stubs.end() ? stub->second : extension ? m_Previous.extension(name) : m_Previous.plain(name);
        if (real == nullptr)
            return nullptr;
    }
    else
    {
        if (m_Exported.count(name) == 0)
            return nullptr;
        auto stub = m_Stubs.find(name);
        // An exported name without a stub still gets a non-null thunk, so the loader sees the
        // function as present.
        real = stub != m_Stubs.end() ? stub->second : nullptr;
    }
    const int member = MemberOf(name);
    // Without a member there is no signature to build a thunk from, so the target goes out bare
    // and its calls are not recorded.
    if (member < 0)
        return real;
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (int v = 0; v < kVariants; ++v)
    {
        // Looking a name up again reuses its slot and refreshes the target; a second name for the
        // same member, such as an EXT variant, takes the next slot.
        if (state.names[member][v].empty() || state.names[member][v] == name)
        {
            state.names[member][v] = name;
            state.real[member][v] = real;
            return ThunkOf(member, v);
        }
    }
    return real;
}

void GLCallRecorder::Record(int member, int variant)
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.calls.push_back(state.names[member][variant]);
    // Thread and context are read here because Record runs on the thread that made the GL call.
    state.threaded.push_back(GLCallRecorder::ThreadedCall{state.names[member][variant], std::this_thread::get_id(),
                                                          EAGLContext::GetCurrentContext() != nullptr});
}

std::vector<GLCallRecorder::ThreadedCall> GLCallRecorder::ThreadedCalls() const
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.threaded;
}

void* GLCallRecorder::RealFunction(int member, int variant)
{
    return State().real[member][variant];
}

int GLCallRecorder::Count(const std::string& name) const
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    int count = 0;
    for (const std::string& call : state.calls)
        count += call == name ? 1 : 0;
    return count;
}

int GLCallRecorder::TotalCount() const
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<int>(state.calls.size());
}

std::vector<std::string> GLCallRecorder::Calls() const
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.calls;
}

void GLCallRecorder::Reset()
{
    // Only the logs are emptied. Names and targets stay, so tables already filled with thunks keep
    // working.
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.calls.clear();
    state.threaded.clear();
}

std::string GLCallRecorder::SourceName(const GLEntryPointsGLES& table, int member)
{
    GLEntryPointsGLES copy = table;
    void** slot = GetGLEntryPointSlot(copy, member);
    if (slot == nullptr || *slot == nullptr)
        return "";
    // The thunk's address tells which variant was stored, which relies on every instantiation
    // having an address of its own.
    for (int v = 0; v < kVariants; ++v)
    {
        if (ThunkOf(member, v) == *slot)
            return State().names[member][v];
    }
    return "";
}
