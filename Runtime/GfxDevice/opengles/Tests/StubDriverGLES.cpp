/*
 * Answers glGetString, glGetStringi, glGetIntegerv and glGetError from the fields of the live
 * StubDriverGLES. GL functions carry no object argument, so the constructor stores its own address
 * in s_Driver and registers the free functions with its recorder. They read the fields at the time
 * of the call, so a test may change them between queries. Only one instance may be alive at a
 * time, since a second would take over the pointer and its destructor would clear it. With no
 * instance, strings are null and no error is pending.
 */
#include "Runtime/GfxDevice/opengles/Tests/StubDriverGLES.h"

namespace
{
StubDriverGLES* s_Driver = nullptr;

const GLubyte* StubGetString(GLenum name)
{
    if (s_Driver == nullptr)
        return nullptr;
    switch (name)
    {
        case GL_VERSION:
            return s_Driver->hasVersion ? reinterpret_cast<const GLubyte*>(s_Driver->version.c_str()) : nullptr;
        case GL_RENDERER: return reinterpret_cast<const GLubyte*>(s_Driver->renderer.c_str());
        case GL_VENDOR: return reinterpret_cast<const GLubyte*>(s_Driver->vendor.c_str());
        case GL_EXTENSIONS: return reinterpret_cast<const GLubyte*>(s_Driver->ExtensionString().c_str());
        default: return nullptr;
    }
}

const GLubyte* StubGetStringi(GLenum name, GLuint index)
{
    if (s_Driver == nullptr || name != GL_EXTENSIONS || index >= s_Driver->extensions.size())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(s_Driver->extensions[index].c_str());
}

void StubGetIntegerv(GLenum name, GLint* value)
{
    if (s_Driver == nullptr || value == nullptr)
        return;
    // The count comes from the vector itself, so it agrees with the indexes StubGetStringi accepts
    // and overrides an entry of the same name in integers. Other names without an entry answer 0.
    if (name == GL_NUM_EXTENSIONS)
    {
        *value = static_cast<GLint>(s_Driver->extensions.size());
        return;
    }
    auto found = s_Driver->integers.find(name);
    *value = found != s_Driver->integers.end() ? found->second : 0;
}

GLenum StubGetError()
{
    if (s_Driver == nullptr || s_Driver->errors.empty())
        return GL_NO_ERROR;
    // Each call hands out one error, oldest first, so a caller that loops until GL_NO_ERROR
    // empties the queue.
    const GLenum error = s_Driver->errors.front();
    s_Driver->errors.pop_front();
    return error;
}
} // namespace

// A std::string cannot be built from null, so a null version is stored as empty text and
// remembered in hasVersion, which makes GL_VERSION answer null. The renderer and vendor texts must
// not be null.
StubDriverGLES::StubDriverGLES(const char* versionText, const char* rendererText, const char* vendorText)
    : version(versionText != nullptr ? versionText : ""),
      hasVersion(versionText != nullptr),
      renderer(rendererText),
      vendor(vendorText),
      recorder(GLCallRecorder::kStubDriver)
{
    s_Driver = this;
    recorder.SetStubFunction("glGetString", reinterpret_cast<void*>(&StubGetString));
    recorder.SetStubFunction("glGetStringi", reinterpret_cast<void*>(&StubGetStringi));
    recorder.SetStubFunction("glGetIntegerv", reinterpret_cast<void*>(&StubGetIntegerv));
    recorder.SetStubFunction("glGetError", reinterpret_cast<void*>(&StubGetError));
    // Limits a typical ES 3 driver reports.
    integers[GL_MAX_VERTEX_ATTRIBS] = 16;
    integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 32;
    integers[GL_MAX_TEXTURE_SIZE] = 4096;
    integers[GL_MAX_SAMPLES] = 4;
    integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 72;
    integers[GL_MAX_COLOR_ATTACHMENTS] = 4;
}

StubDriverGLES::~StubDriverGLES()
{
    s_Driver = nullptr;
}

const std::string& StubDriverGLES::ExtensionString() const
{
    // The text is rebuilt in a member, so the pointer given to the GL caller outlives the call. It
    // holds until the next GL_EXTENSIONS query, which may move or change it. Names "A" and "B"
    // give "A B".
    m_ExtensionString.clear();
    for (const std::string& name : extensions)
    {
        if (!m_ExtensionString.empty())
            m_ExtensionString += ' ';
        m_ExtensionString += name;
    }
    return m_ExtensionString;
}
