#pragma once
// Test helper: a scripted OpenGL ES driver. Its version, renderer and vendor texts, integer
// answers, extension names and pending errors are set by the test; every other GL function it
// exports does nothing and answers zero. All calls are counted (GLCallRecorder).
//
//   StubDriverGLES driver("OpenGL ES 3.1 Stub");
//   driver.integers[GL_MAJOR_VERSION] = 3;
//   driver.integers[GL_MINOR_VERSION] = 1;
//   ApiGLES api;
//   int level = kGLES32;
//   api.Init(level, &caps);     // level == kGLES31
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"

class StubDriverGLES
{
public:
    // A null version text stands for a driver without a current context.
    explicit StubDriverGLES(const char* version, const char* renderer = "Stub Renderer", const char* vendor = "Stub Vendor");
    ~StubDriverGLES();
    StubDriverGLES(const StubDriverGLES&) = delete;
    StubDriverGLES& operator=(const StubDriverGLES&) = delete;

    std::string version;
    bool hasVersion = true;
    std::string renderer;
    std::string vendor;
    std::map<GLenum, GLint> integers;
    std::vector<std::string> extensions;
    std::deque<GLenum> errors;
    GLCallRecorder recorder;

    // The joined extension string (what GL_EXTENSIONS answers).
    const std::string& ExtensionString() const;

private:
    mutable std::string m_ExtensionString;
};
