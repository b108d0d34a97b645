#pragma once
// Test helper: stands between the entry-point loader and the driver. While installed, every GL
// function the loader finds is handed out as a counting thunk, so that a test sees which GL
// functions the back end calls and how often. Backed either by the real driver (a real context
// must be current) or by a stub driver: the names it exports, with test functions for the few
// queries a test scripts and a no-op returning zero for everything else.
//
//   GLCallRecorder recorder(GLCallRecorder::kRealDriver);
//   api.Init(level);                 // the loader now fills the table with thunks
//   recorder.Reset();
//   api.BindTexture(0, name, GL_TEXTURE_2D);
//   EXPECT_EQ(1, recorder.Count("glBindTexture"));
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"

class GLCallRecorder
{
public:
    enum Driver
    {
        kRealDriver,
        kStubDriver,
    };
    explicit GLCallRecorder(Driver driver);
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Stub driver: the names it exports (every member name of the table until set).
    void SetExportedNames(const std::set<std::string>& names);
    void AddExportedName(const std::string& name) { m_Exported.insert(name); }
    // The function a name calls (a pointer of the GL function's type); with the real driver in
    // place of the driver's own (set before the loader looks the name up).
    void SetStubFunction(const std::string& name, void* function) { m_Stubs[name] = function; }

    // Calls by the GL function's own name (an extension variant counts under its own name).
    int Count(const std::string& name) const;
    int TotalCount() const;
    // Every call in order.
    std::vector<std::string> Calls() const;
    // Every call in order with the thread that made it and whether that thread had a context
    // current at the time.
    struct ThreadedCall
    {
        std::string name;
        std::thread::id thread;
        bool contextCurrent;
    };
    std::vector<ThreadedCall> ThreadedCalls() const;
    void Reset();

    // The function name a member's current pointer was looked up as ("" when it is not one of
    // this recorder's thunks).
    static std::string SourceName(const GLEntryPointsGLES& table, int member);
    // Whether a name was looked up since the recorder was installed.
    bool WasLookedUp(const std::string& name) const { return m_LookedUp.count(name) != 0; }

    // Called by the thunks.
    static void Record(int member, int variant);
    static void* RealFunction(int member, int variant);

private:
    static void* LookupPlain(const char* name);
    static void* LookupExtension(const char* name);
    void* Hand(const char* name, bool extension);

    Driver m_Driver;
    std::set<std::string> m_Exported;
    std::map<std::string, void*> m_Stubs;
    std::set<std::string> m_LookedUp;
    GLEntryPointLookupGLES m_Previous;
};
