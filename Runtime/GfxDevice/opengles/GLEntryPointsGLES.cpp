/*
 * Fills a table of GL function pointers by name and turns GL errors into log entries. Lookups go
 * through the replaceable pair s_Lookup, which by default asks the running process and then, for
 * extension functions, EGL's address lookup. LoadGLQueryEntryPoints gets just enough to read the
 * version and extensions; LoadGLEntryPoints then takes the core names, clears what ES 2.0 lacks
 * and puts extension variants into members still empty. Since a filled member is normally left
 * alone, the order of the Fallback calls is the order of preference. CheckGLErrorsGLES reads
 * pending errors through the loaded table and hands each to ReportGLErrorGLES.
 */
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include <dlfcn.h>
#include <cstring>
#include <mutex>
#include "Platform/EGL/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"

// Built from the same list as the enumeration, so entry i is the name of the member with index i.
// The # operator makes the string from the member's own name, so the two cannot drift apart.
const char* const kGLEntryPointNamesGLES[kGLEntryPointCountGLES] = {
#define GLES_ENTRY_POINT_NAME(name, type) #name,
    GLES_ENTRY_POINT_LIST(GLES_ENTRY_POINT_NAME)
#undef GLES_ENTRY_POINT_NAME
};

// Lets code walk the table by index although the members have different pointer types. It relies
// on a function pointer fitting a void*, which dlsym needs as well.
void** GetGLEntryPointSlot(GLEntryPointsGLES& table, int index)
{
    // Negative indices and kGLEntryPointCountGLES itself fall to the default and give null, so a
    // caller that does not bound its index must test the result.
    switch (index)
    {
#define GLES_ENTRY_POINT_SLOT(name, type) \
    case kGLEntry_##name: return reinterpret_cast<void**>(&table.name);
        // One case for each list entry. A name listed twice would not compile, as it would repeat
        // an enumerator, a member and a case label.
        GLES_ENTRY_POINT_LIST(GLES_ENTRY_POINT_SLOT)
#undef GLES_ENTRY_POINT_SLOT
        default: return nullptr;
    }
}

void* LookupGLEntryPoint(const char* name)
{
    // The running process itself, opened once and kept open.
    static void* s_Process = nullptr;
    // Threads that arrive together wait here until the first one has opened the process, so none
    // of them sees a half-set handle.
    static std::once_flag s_Once;
    // A failed dlopen still counts as done: it is not tried again, and every later lookup answers
    // null. The handle is never closed, so the pointers obtained through it do not depend on any
    // cleanup order.
    std::call_once(s_Once, [] { s_Process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    // The handle must be tested because on some platforms dlsym takes a null handle as a request
    // for the default search order rather than as an error.
    if (s_Process == nullptr || name == nullptr)
        return nullptr;
    return dlsym(s_Process, name);
}

namespace
{
// The extension half of the real lookup. It asks the process itself before the driver, so it also
// gives a full answer to a caller that uses it without trying the plain half first.
void* LookupExtensionEntryPoint(const char* name)
{
    if (void* found = LookupGLEntryPoint(name))
        return found;
    return GetGLProcAddressEGL(name);
}

const GLEntryPointLookupGLES kRealLookup = {&LookupGLEntryPoint, &LookupExtensionEntryPoint};
// The pair that every load reads. It is a plain global without a lock, so swap it only while no
// load is running on another thread.
GLEntryPointLookupGLES s_Lookup = kRealLookup;

// The functions of OpenGL ES 2.0: at level 1 nothing else is called by its core name, even where
// the driver gives a newer context that exports it (its extension variant may fill the member).
const char* const kES20Functions =
    " glActiveTexture glAttachShader glBindAttribLocation glBindBuffer glBindFramebuffer glBindRenderbuffer "
    "glBindTexture glBlendColor glBlendEquation glBlendEquationSeparate glBlendFunc glBlendFuncSeparate "
    "glBufferData glBufferSubData glCheckFramebufferStatus glClear glClearColor glClearDepthf glClearStencil "
    "glColorMask glCompileShader glCompressedTexImage2D glCompressedTexSubImage2D glCopyTexImage2D "
    "glCopyTexSubImage2D glCreateProgram glCreateShader glCullFace glDeleteBuffers glDeleteFramebuffers "
    "glDeleteProgram glDeleteRenderbuffers glDeleteShader glDeleteTextures glDepthFunc glDepthMask "
    "glDepthRangef glDetachShader glDisable glDisableVertexAttribArray glDrawArrays glDrawElements glEnable "
    "glEnableVertexAttribArray glFinish glFlush glFramebufferRenderbuffer glFramebufferTexture2D glFrontFace "
    "glGenBuffers glGenFramebuffers glGenRenderbuffers glGenTextures glGenerateMipmap glGetActiveAttrib "
    "glGetActiveUniform glGetAttachedShaders glGetAttribLocation glGetBooleanv glGetBufferParameteriv "
    "glGetError glGetFloatv glGetFramebufferAttachmentParameteriv glGetIntegerv glGetProgramInfoLog "
    "glGetProgramiv glGetRenderbufferParameteriv glGetShaderInfoLog glGetShaderPrecisionFormat "
    "glGetShaderSource glGetShaderiv glGetString glGetTexParameterfv glGetTexParameteriv glGetUniformLocation "
    "glGetUniformfv glGetUniformiv glGetVertexAttribPointerv glGetVertexAttribfv glGetVertexAttribiv glHint "
    "glIsBuffer glIsEnabled glIsFramebuffer glIsProgram glIsRenderbuffer glIsShader glIsTexture glLineWidth "
    "glLinkProgram glPixelStorei glPolygonOffset glReadPixels glReleaseShaderCompiler glRenderbufferStorage "
    "glSampleCoverage glScissor glShaderBinary glShaderSource glStencilFunc glStencilFuncSeparate glStencilMask "
    "glStencilMaskSeparate glStencilOp glStencilOpSeparate glTexImage2D glTexParameterf glTexParameterfv "
    "glTexParameteri glTexParameteriv glTexSubImage2D glUniform1f glUniform1fv glUniform1i glUniform1iv "
    "glUniform2f glUniform2fv glUniform2i glUniform2iv glUniform3f glUniform3fv glUniform3i glUniform3iv "
    "glUniform4f glUniform4fv glUniform4i glUniform4iv glUniformMatrix2fv glUniformMatrix3fv glUniformMatrix4fv "
    "glUseProgram glValidateProgram glVertexAttrib1f glVertexAttrib1fv glVertexAttrib2f glVertexAttrib2fv "
    "glVertexAttrib3f glVertexAttrib3fv glVertexAttrib4f glVertexAttrib4fv glVertexAttribPointer glViewport ";

// Tells whether a name stands in the list above as a whole word. The name must not be empty, since
// the test below looks at the character before the match.
bool IsES20Function(const char* name)
{
    const size_t length = strlen(name);
    // A match inside a longer name does not end the search: it resumes one character further on,
    // so a whole word later in the list is still found.
    for (const char* found = strstr(kES20Functions, name); found != nullptr; found = strstr(found + 1, name))
    {
        // Both neighbours must be spaces. glClearDepth is found inside glClearDepthf, but the next
        // character is 'f', so it is rejected. The list starts and ends with a space so that its
        // first and last names pass the same test and found[-1] stays inside the string.
        if (found[-1] == ' ' && found[length] == ' ')
            return true;
    }
    return false;
}

// Fills a member by its core name from the process alone, without asking the driver's address
// lookup.
template <typename Member>
void Plain(Member& member, const char* name)
{
    // The result is stored even when it is null, so a function that is not found also erases what
    // the member held before.
    member = reinterpret_cast<Member>(s_Lookup.plain(name));
}

// A suffixed function of an extension: the process first; the driver's own lookup only when the
// driver reports the extension, since under the vendor-neutral loader it answers a stub for
// every name.
void* FindExtension(const char* name, bool reported)
{
    // The process is asked even when the extension is not reported, so an exported suffixed
    // function is taken in that case too. The reported flag only decides whether the second lookup
    // may be asked.
    if (void* found = s_Lookup.plain(name))
        return found;
    return reported ? s_Lookup.extension(name) : nullptr;
}

// Into an empty member, only when found.
template <typename Member>
void Fallback(Member& member, const char* name, bool reported)
{
    // This test makes the first function found the one that stays. Repeated calls for one member
    // therefore form a list of preferences, and moving one changes which variant wins.
    if (member != nullptr)
        return;
    if (void* found = FindExtension(name, reported))
        member = reinterpret_cast<Member>(found);
}

// Into the member whatever it holds, when found.
template <typename Member>
void Replace(Member& member, const char* name, bool reported)
{
    // When nothing is found the member keeps its core function; storing the null, as Plain does,
    // would lose it.
    if (void* found = FindExtension(name, reported))
        member = reinterpret_cast<Member>(found);
}

// Answers from the extension set parsed earlier, which is why that parsing has to come before
// LoadGLEntryPoints.
bool Has(GLExtensionGLES extension)
{
    return HasExtensionGLES(extension);
}
} // namespace

// The previous pair is returned by value, so a caller can keep it and later pass its address back
// to restore it.
GLEntryPointLookupGLES SetGLEntryPointLookupGLES(const GLEntryPointLookupGLES* lookup)
{
    const GLEntryPointLookupGLES previous = s_Lookup;
    // A pair with one null pointer is treated like no pair at all: {stub, nullptr} installs the
    // real lookup for both halves, not a mixture. The loaders can therefore call both pointers
    // without testing them.
    s_Lookup = lookup != nullptr && lookup->plain != nullptr && lookup->extension != nullptr ? *lookup : kRealLookup;
    return previous;
}

const GLEntryPointLookupGLES& GetGLEntryPointLookupGLES()
{
    return s_Lookup;
}

// Uses only plain lookups, because nothing is known yet about the level or the extensions that the
// other helpers depend on.
void LoadGLQueryEntryPoints(GLEntryPointsGLES& gl)
{
    Plain(gl.glGetString, "glGetString");
    Plain(gl.glGetIntegerv, "glGetIntegerv");
    // Null on a driver without it. It may also be found here and cleared again by
    // LoadGLEntryPoints at kGLES20, since it is not an ES 2.0 function; code that lists extensions
    // later must not count on it.
    Plain(gl.glGetStringi, "glGetStringi");
}

// The phases must keep their order: core names, clearing for ES 2.0, then extension variants.
// Start from a fresh table: Plain overwrites its members, but one that is filled only by Fallback,
// such as glBufferStorageEXT, keeps an old pointer when the table is loaded a second time.
void LoadGLEntryPoints(GLEntryPointsGLES& gl, int level)
{
// The member and the string come from one token, so a pointer cannot land in the wrong member. It
// expands to a single call without its semicolon, which lets it stand as the unbraced body of an
// if or else.
#define GLES_PLAIN(name) Plain(gl.name, #name)
    // Everything the back end may call at any level; what the level lacks stays null.
    GLES_PLAIN(glActiveTexture); GLES_PLAIN(glAttachShader); GLES_PLAIN(glBindAttribLocation);
    GLES_PLAIN(glBindBuffer); GLES_PLAIN(glBindFramebuffer); GLES_PLAIN(glBindRenderbuffer);
    GLES_PLAIN(glBindTexture); GLES_PLAIN(glBlendEquation); GLES_PLAIN(glBlendEquationSeparate);
    GLES_PLAIN(glBlendFuncSeparate); GLES_PLAIN(glBufferData); GLES_PLAIN(glBufferSubData);
    GLES_PLAIN(glCheckFramebufferStatus); GLES_PLAIN(glClear); GLES_PLAIN(glClearColor);
    GLES_PLAIN(glClearDepthf); GLES_PLAIN(glClearStencil); GLES_PLAIN(glColorMask);
    GLES_PLAIN(glCompileShader); GLES_PLAIN(glCompressedTexImage2D); GLES_PLAIN(glCompressedTexSubImage2D);
    GLES_PLAIN(glCopyTexImage2D); GLES_PLAIN(glCopyTexSubImage2D); GLES_PLAIN(glCreateProgram);
    GLES_PLAIN(glCreateShader); GLES_PLAIN(glCullFace); GLES_PLAIN(glDeleteBuffers);
    GLES_PLAIN(glDeleteFramebuffers); GLES_PLAIN(glDeleteProgram); GLES_PLAIN(glDeleteRenderbuffers);
    GLES_PLAIN(glDeleteShader); GLES_PLAIN(glDeleteTextures); GLES_PLAIN(glDepthFunc);
    GLES_PLAIN(glDepthMask); GLES_PLAIN(glDetachShader); GLES_PLAIN(glDisable);
    GLES_PLAIN(glDisableVertexAttribArray); GLES_PLAIN(glDrawArrays); GLES_PLAIN(glDrawElements);
    GLES_PLAIN(glIsEnabled); GLES_PLAIN(glEnable); GLES_PLAIN(glEnableVertexAttribArray);
    GLES_PLAIN(glFinish); GLES_PLAIN(glFlush); GLES_PLAIN(glFramebufferRenderbuffer);
    GLES_PLAIN(glGetRenderbufferParameteriv); GLES_PLAIN(glFramebufferTexture2D); GLES_PLAIN(glFramebufferTexture3D);
    GLES_PLAIN(glFrontFace); GLES_PLAIN(glGenBuffers); GLES_PLAIN(glGenerateMipmap);
    GLES_PLAIN(glGenFramebuffers); GLES_PLAIN(glGenRenderbuffers); GLES_PLAIN(glGenTextures);
    GLES_PLAIN(glGetActiveAttrib); GLES_PLAIN(glGetActiveUniform); GLES_PLAIN(glGetAttribLocation);
    // glGetIntegerv here, and glGetString and glGetStringi further down, are looked up again
    // although LoadGLQueryEntryPoints asks for them too, so this function does not depend on that
    // step having filled them.
    GLES_PLAIN(glGetError); GLES_PLAIN(glGetFramebufferAttachmentParameteriv); GLES_PLAIN(glGetIntegerv);
    GLES_PLAIN(glGetProgramiv); GLES_PLAIN(glGetProgramInfoLog); GLES_PLAIN(glValidateProgram);
    GLES_PLAIN(glGetShaderiv); GLES_PLAIN(glGetShaderSource); GLES_PLAIN(glGetShaderInfoLog);
    GLES_PLAIN(glGetShaderPrecisionFormat); GLES_PLAIN(glGetString); GLES_PLAIN(glGetTexParameteriv);
    GLES_PLAIN(glGetTexLevelParameterfv); GLES_PLAIN(glGetTexLevelParameteriv); GLES_PLAIN(glGetUniformiv);
    GLES_PLAIN(glGetUniformLocation); GLES_PLAIN(glGetVertexAttribiv); GLES_PLAIN(glLinkProgram);
    GLES_PLAIN(glPixelStorei); GLES_PLAIN(glPolygonOffset); GLES_PLAIN(glReadPixels);
    GLES_PLAIN(glRenderbufferStorage); GLES_PLAIN(glScissor); GLES_PLAIN(glShaderSource);
    GLES_PLAIN(glStencilFuncSeparate); GLES_PLAIN(glStencilMask); GLES_PLAIN(glStencilOpSeparate);
    GLES_PLAIN(glTexImage2D); GLES_PLAIN(glTexImage2DMultisample); GLES_PLAIN(glTexParameterf);
    GLES_PLAIN(glTexParameteri); GLES_PLAIN(glTexParameteriv); GLES_PLAIN(glTexSubImage2D);
    GLES_PLAIN(glUniform1fv); GLES_PLAIN(glUniform1i); GLES_PLAIN(glUniform1iv); GLES_PLAIN(glUniform1uiv);
    GLES_PLAIN(glUniform2fv); GLES_PLAIN(glUniform2iv); GLES_PLAIN(glUniform2uiv); GLES_PLAIN(glUniform3fv);
    GLES_PLAIN(glUniform3iv); GLES_PLAIN(glUniform3uiv); GLES_PLAIN(glUniform4fv); GLES_PLAIN(glUniform4iv);
    GLES_PLAIN(glUniform4uiv); GLES_PLAIN(glUniformMatrix3fv); GLES_PLAIN(glUniformMatrix4fv);
    GLES_PLAIN(glUseProgram); GLES_PLAIN(glVertexAttrib4f); GLES_PLAIN(glVertexAttrib4fv);
    // The query functions from here on are core from ES 3.0. On an older context they come from
    // the timer query extension further down.
    GLES_PLAIN(glVertexAttribPointer); GLES_PLAIN(glViewport); GLES_PLAIN(glGenQueries);
    GLES_PLAIN(glDeleteQueries); GLES_PLAIN(glBeginQuery); GLES_PLAIN(glEndQuery);
    GLES_PLAIN(glBindVertexArray); GLES_PLAIN(glIsVertexArray); GLES_PLAIN(glDeleteVertexArrays);
    GLES_PLAIN(glGenVertexArrays); GLES_PLAIN(glBeginTransformFeedback); GLES_PLAIN(glEndTransformFeedback);
    GLES_PLAIN(glTransformFeedbackVaryings); GLES_PLAIN(glBindTransformFeedback);
    GLES_PLAIN(glDeleteTransformFeedbacks); GLES_PLAIN(glGenTransformFeedbacks); GLES_PLAIN(glTexImage3D);
    GLES_PLAIN(glTexSubImage3D); GLES_PLAIN(glCompressedTexSubImage3D); GLES_PLAIN(glTexStorage2D);
    GLES_PLAIN(glTexStorage3D); GLES_PLAIN(glBlitFramebuffer); GLES_PLAIN(glRenderbufferStorageMultisample);
    GLES_PLAIN(glGetStringi); GLES_PLAIN(glGetIntegeri_v); GLES_PLAIN(glMapBufferRange);
    GLES_PLAIN(glUnmapBuffer); GLES_PLAIN(glFlushMappedBufferRange); GLES_PLAIN(glInvalidateFramebuffer);
    GLES_PLAIN(glDrawArraysInstanced); GLES_PLAIN(glDrawElementsInstanced); GLES_PLAIN(glCopyBufferSubData);
    GLES_PLAIN(glDrawBuffers); GLES_PLAIN(glReadBuffer); GLES_PLAIN(glFramebufferTextureLayer);
    GLES_PLAIN(glFramebufferTexture); GLES_PLAIN(glBindBufferBase); GLES_PLAIN(glBindBufferRange);
    GLES_PLAIN(glGetActiveUniformsiv); GLES_PLAIN(glGetUniformBlockIndex); GLES_PLAIN(glGetUniformIndices);
    GLES_PLAIN(glGetActiveUniformBlockiv); GLES_PLAIN(glGetActiveUniformBlockName);
    GLES_PLAIN(glUniformBlockBinding); GLES_PLAIN(glVertexAttribIPointer); GLES_PLAIN(glGetProgramBinary);
    GLES_PLAIN(glProgramBinary); GLES_PLAIN(glProgramParameteri); GLES_PLAIN(glGenSamplers);
    GLES_PLAIN(glDeleteSamplers); GLES_PLAIN(glBindSampler); GLES_PLAIN(glSamplerParameteri);
    GLES_PLAIN(glGetInternalformativ); GLES_PLAIN(glFenceSync); GLES_PLAIN(glClientWaitSync);
    GLES_PLAIN(glDeleteSync); GLES_PLAIN(glProgramUniform1fv); GLES_PLAIN(glProgramUniform1iv);
    GLES_PLAIN(glProgramUniform2fv); GLES_PLAIN(glProgramUniform2iv); GLES_PLAIN(glProgramUniform3fv);
    GLES_PLAIN(glProgramUniform3iv); GLES_PLAIN(glProgramUniform4fv); GLES_PLAIN(glProgramUniform4iv);
    GLES_PLAIN(glProgramUniformMatrix2fv); GLES_PLAIN(glProgramUniformMatrix3fv);
    GLES_PLAIN(glProgramUniformMatrix4fv); GLES_PLAIN(glProgramUniformMatrix2x3fv);
    GLES_PLAIN(glProgramUniformMatrix3x2fv); GLES_PLAIN(glProgramUniformMatrix2x4fv);
    GLES_PLAIN(glProgramUniformMatrix4x2fv); GLES_PLAIN(glProgramUniformMatrix3x4fv);
    GLES_PLAIN(glProgramUniformMatrix4x3fv); GLES_PLAIN(glProgramUniform1uiv); GLES_PLAIN(glProgramUniform2uiv);
    GLES_PLAIN(glProgramUniform3uiv); GLES_PLAIN(glProgramUniform4uiv); GLES_PLAIN(glBindImageTexture);
    GLES_PLAIN(glDispatchCompute); GLES_PLAIN(glDispatchComputeIndirect); GLES_PLAIN(glGetProgramInterfaceiv);
    GLES_PLAIN(glGetProgramResourceName); GLES_PLAIN(glGetProgramResourceiv); GLES_PLAIN(glDrawArraysIndirect);
    GLES_PLAIN(glDrawElementsIndirect); GLES_PLAIN(glMemoryBarrier); GLES_PLAIN(glPatchParameteri);
    GLES_PLAIN(glCopyImageSubData); GLES_PLAIN(glTexStorage3DMultisample); GLES_PLAIN(glDrawElementsBaseVertex);
    GLES_PLAIN(glDrawElementsInstancedBaseVertex); GLES_PLAIN(glBlendFuncSeparatei); GLES_PLAIN(glBlendEquationi);
    GLES_PLAIN(glBlendEquationSeparatei); GLES_PLAIN(glColorMaski);
    // Core only from ES 3.2. At the other levels the member is left for the KHR or NV variant near
    // the end of the function.
    if (level == kGLES32)
        GLES_PLAIN(glBlendBarrier);
    // Mostly desktop functions, which an ES driver normally leaves null. glGetQueryObjectui64v is
    // the exception here: its EXT and NV variants can fill the member later.
    GLES_PLAIN(glGetQueryObjectui64v); GLES_PLAIN(glDrawBuffer); GLES_PLAIN(glPolygonMode);
    GLES_PLAIN(glClearDepth); GLES_PLAIN(glGetTextureParameteriv); GLES_PLAIN(glGetTextureLevelParameteriv);
    // This must stand between the core names and the extension variants. A driver may export ES 3
    // functions while the context is held to 2.0; left in place, they would keep Fallback from
    // storing the variant that fits the level.
    if (level == kGLES20)
    {
        for (int i = 0; i < kGLEntryPointCountGLES; ++i)
        {
            // glBindVertexArray, for example, is not in the ES 2.0 list, so its slot becomes null
            // and glBindVertexArrayOES can fill it below. The index stays under the count, so the
            // slot pointer is never null here.
            if (!IsES20Function(kGLEntryPointNamesGLES[i]))
                *GetGLEntryPointSlot(gl, i) = nullptr;
        }
    }

    // Extension variants, into the core member when it is still empty unless said otherwise.
    const bool drawBuffersBlend = Has(kGL_ARB_draw_buffers_blend);
    // These three are core at newer levels, so the ARB names matter only where the plain lookup
    // found nothing.
    if (drawBuffersBlend)
    {
        Fallback(gl.glBlendFuncSeparatei, "glBlendFuncSeparateiARB", true);
        Fallback(gl.glBlendEquationi, "glBlendEquationiARB", true);
        Fallback(gl.glBlendEquationSeparatei, "glBlendEquationSeparateiARB", true);
    }

    // The EXT multisampled storage wins over the core function where both exist.
    Replace(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT",
            Has(kGL_EXT_multisampled_render_to_texture));
    // No core name was tried for this member, so EXT has the first choice and the IMG variant
    // below is used only when EXT gave nothing.
    Fallback(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT",
             Has(kGL_EXT_multisampled_render_to_texture));
    Fallback(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG",
             Has(kGL_IMG_multisampled_render_to_texture));
    Fallback(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG",
             Has(kGL_IMG_multisampled_render_to_texture));
    Fallback(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE",
             Has(kGL_APPLE_framebuffer_multisample));
    // Resolving goes with the APPLE multisampled storage just above, which has no implicit resolve
    // of its own.
    Fallback(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE",
             Has(kGL_APPLE_framebuffer_multisample));
    Fallback(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV",
             Has(kGL_NV_framebuffer_multisample));

    // Within this range the debug functions are asked for by their core names only. Outside it
    // they carry the KHR suffix on ES, and the same members take them, so callers need not know
    // which variant they got.
    if (level >= kGLES32 && level <= kGL45)
    {
        GLES_PLAIN(glDebugMessageControl); GLES_PLAIN(glDebugMessageCallback); GLES_PLAIN(glDebugMessageInsert);
        GLES_PLAIN(glObjectLabel); GLES_PLAIN(glGetObjectLabel); GLES_PLAIN(glPushDebugGroup);
        GLES_PLAIN(glPopDebugGroup);
    }
    else
    {
        const bool debug = Has(kGL_KHR_debug);
        Fallback(gl.glDebugMessageControl, "glDebugMessageControlKHR", debug);
        Fallback(gl.glDebugMessageCallback, "glDebugMessageCallbackKHR", debug);
        Fallback(gl.glDebugMessageInsert, "glDebugMessageInsertKHR", debug);
        Fallback(gl.glObjectLabel, "glObjectLabelKHR", debug);
        Fallback(gl.glGetObjectLabel, "glGetObjectLabelKHR", debug);
        Fallback(gl.glPushDebugGroup, "glPushDebugGroupKHR", debug);
        Fallback(gl.glPopDebugGroup, "glPopDebugGroupKHR", debug);
    }
    Fallback(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT", Has(kGL_EXT_debug_marker));
    Fallback(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT", Has(kGL_EXT_debug_marker));
    Fallback(gl.glLabelObjectEXT, "glLabelObjectEXT", Has(kGL_EXT_debug_label));
    Fallback(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT", Has(kGL_EXT_debug_label));
    Fallback(gl.glBufferStorageEXT, "glBufferStorageEXT", Has(kGL_EXT_buffer_storage));

    // Queries: the disjoint timer's functions, then once more with the NV timer's result query.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool timer = Has(kGL_EXT_disjoint_timer_query);
        Fallback(gl.glGenQueries, "glGenQueriesEXT", timer);
        Fallback(gl.glDeleteQueries, "glDeleteQueriesEXT", timer);
        Fallback(gl.glBeginQuery, "glBeginQueryEXT", timer);
        Fallback(gl.glEndQuery, "glEndQueryEXT", timer);
        if (pass == 0)
            Fallback(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT", timer);
    }
    // Last in line: it is stored only when neither the core name nor the EXT variant gave a result
    // query.
    Fallback(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vNV", Has(kGL_NV_timer_query));

    // Below kGLES31 neither branch runs, so the member keeps the null of a fresh table and callers
    // must test it.
    if (level == kGLES32 || (level >= kGL43 && level <= kGL45))
        GLES_PLAIN(glTexBuffer);
    else if (level == kGLES31 || level == kGLES31AEP)
        Fallback(gl.glTexBuffer, "glTexBufferEXT", Has(kGL_EXT_texture_buffer));
    // Only the first extension reported in this chain is tried. If the driver reports the OES one
    // but its function is not found, the EXT name is not asked for. The ARB function has no
    // suffix, so its branch uses the core name. The other else-if chains below work the same way.
    if (level >= kGL43 && level <= kGL45)
        GLES_PLAIN(glTextureView);
    else if (Has(kGL_ARB_texture_view))
        Fallback(gl.glTextureView, "glTextureView", true);
    else if (Has(kGL_OES_texture_view))
        Fallback(gl.glTextureView, "glTextureViewOES", true);
    else if (Has(kGL_EXT_texture_view))
        Fallback(gl.glTextureView, "glTextureViewEXT", true);

    if (Has(kGL_OES_texture_3D))
    {
        // Only these two have OES fallbacks here. At kGLES20 glCompressedTexSubImage3D therefore
        // stays null even when this extension is present.
        Fallback(gl.glTexImage3D, "glTexImage3DOES", true);
        Fallback(gl.glTexSubImage3D, "glTexSubImage3DOES", true);
    }
    if (Has(kGL_OES_vertex_array_object))
    {
        // There is no fallback for glIsVertexArray, so at kGLES20 it stays null while these three
        // may be set. Test the member you call, not one of its neighbours.
        Fallback(gl.glBindVertexArray, "glBindVertexArrayOES", true);
        Fallback(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES", true);
        Fallback(gl.glGenVertexArrays, "glGenVertexArraysOES", true);
    }
    if (Has(kGL_EXT_draw_buffers))
        Fallback(gl.glDrawBuffers, "glDrawBuffersEXT", true);
    else if (Has(kGL_NV_draw_buffers))
        Fallback(gl.glDrawBuffers, "glDrawBuffersNV", true);
    if (Has(kGL_NV_read_buffer))
        Fallback(gl.glReadBuffer, "glReadBufferNV", true);
    if (Has(kGL_NV_framebuffer_blit))
        Fallback(gl.glBlitFramebuffer, "glBlitFramebufferNV", true);
    // Discarding takes the arguments invalidation takes: one member serves both.
    if (Has(kGL_EXT_discard_framebuffer))
        Fallback(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT", true);
    if (Has(kGL_EXT_map_buffer_range))
    {
        Fallback(gl.glMapBufferRange, "glMapBufferRangeEXT", true);
        Fallback(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT", true);
        // The OES name is tried before the EXT one, so it wins when both can be found.
        Fallback(gl.glUnmapBuffer, "glUnmapBufferOES", Has(kGL_OES_mapbuffer));
        Fallback(gl.glUnmapBuffer, "glUnmapBufferEXT", true);
    }
    if (Has(kGL_OES_mapbuffer))
    {
        // This has a member of its own because it maps a whole buffer and takes no offset or
        // length, so it cannot stand in for glMapBufferRange.
        Fallback(gl.glMapBufferOES, "glMapBufferOES", true);
        // Needed for drivers that have this extension without the range extension above; otherwise
        // the member is usually filled already.
        Fallback(gl.glUnmapBuffer, "glUnmapBufferOES", true);
    }
    if (Has(kGL_OES_get_program_binary))
    {
        Fallback(gl.glGetProgramBinary, "glGetProgramBinaryOES", true);
        Fallback(gl.glProgramBinary, "glProgramBinaryOES", true);
    }
    if (Has(kGL_OES_EGL_image))
        Fallback(gl.glEGLImageTargetTexture2DOES, "glEGLImageTargetTexture2DOES", true);
    if (Has(kGL_OES_copy_image))
        Fallback(gl.glCopyImageSubData, "glCopyImageSubDataOES", true);
    else if (Has(kGL_EXT_copy_image))
        Fallback(gl.glCopyImageSubData, "glCopyImageSubDataEXT", true);
    if (Has(kGL_OES_tessellation_shader))
        Fallback(gl.glPatchParameteri, "glPatchParameteriOES", true);
    else if (Has(kGL_EXT_tessellation_shader))
        Fallback(gl.glPatchParameteri, "glPatchParameteriEXT", true);
    if (Has(kGL_OES_draw_elements_base_vertex))
    {
        Fallback(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES", true);
        Fallback(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES", true);
    }
    else if (Has(kGL_EXT_draw_elements_base_vertex))
    {
        Fallback(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT", true);
        Fallback(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT", true);
    }
    if (Has(kGL_ARB_sparse_texture))
        Fallback(gl.glTexPageCommitment, "glTexPageCommitmentARB", true);
    else if (Has(kGL_EXT_sparse_texture))
        Fallback(gl.glTexPageCommitment, "glTexPageCommitmentEXT", true);
    if (Has(kGL_EXT_texture_storage))
    {
        Fallback(gl.glTexStorage2D, "glTexStorage2DEXT", true);
        Fallback(gl.glTexStorage3D, "glTexStorage3DEXT", true);
    }
    // At kGLES32 the core function is normally in place and this does nothing; at lower levels it
    // is what fills the member.
    if (Has(kGL_KHR_blend_equation_advanced))
        Fallback(gl.glBlendBarrier, "glBlendBarrierKHR", true);
    else if (Has(kGL_NV_blend_equation_advanced))
        Fallback(gl.glBlendBarrier, "glBlendBarrierNV", true);
    // The limits keep desktop levels out. The multisampled variant needs both extensions, hence
    // the nested test.
    if (level >= kGLES30 && level <= kGLES32 && Has(kGL_OVR_multiview))
    {
        Fallback(gl.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR", true);
        if (Has(kGL_OVR_multiview_multisampled_render_to_texture))
            Fallback(gl.glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR",
                     true);
    }
    if (gl.glTexImage2DMultisample == nullptr)
        GLES_PLAIN(glTexImage2DMultisample);
    // The long list above leaves this function out, so it is here that a fresh table gets it, at
    // any level.
    if (gl.glTexStorage2DMultisample == nullptr)
        GLES_PLAIN(glTexStorage2DMultisample);
    if (Has(kGL_ARB_direct_state_access) && gl.glGetTextureParameteriv == nullptr)
        GLES_PLAIN(glGetTextureParameteriv);
#undef GLES_PLAIN
}

const char* GetGLErrorTextGLES(GLenum code)
{
    // The cases are the decimal values of the GL error constants, so 1280 is 0x0500,
    // GL_INVALID_ENUM. Written as numbers, they need no header that declares the stack errors. The
    // strings are literals and need no freeing.
    switch (code)
    {
        case 1280: return "GL_INVALID_ENUM: enum argument out of range";
        case 1281: return "GL_INVALID_VALUE: Numeric argument out of range";
        case 1282: return "GL_INVALID_OPERATION: Operation illegal in current state";
        case 1283: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
        case 1284: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
        case 1285: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
        case 1286: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
        default: return "Unknown error";
    }
}

// With the prefix "Draw" and the text for 1282 the message reads "Draw: GL_INVALID_OPERATION:
// Operation illegal in current state". A null prefix leaves out the colon as well, and a null text
// counts as empty.
void ReportGLErrorGLES(const char* prefix, const char* text, const char* file, int line)
{
    core::string message;
    if (prefix != nullptr)
    {
        message = prefix;
        message += ": ";
    }
    message += text != nullptr ? text : "";
    LogEntryData entry;
    // The entry only borrows this buffer, so message must stay alive and unchanged until
    // DispatchLogEntry has returned.
    entry.message = message.c_str();
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    entry.column = -1;
    entry.mode = kLogModeAssert;
    entry.instanceID = 0;
    entry.forward = true;
    DispatchLogEntry(entry);
}

bool CheckGLErrorsGLES(const GLEntryPointsGLES& gl, const char* prefix, const char* file, int line)
{
    // A table that is not loaded yet counts as free of errors, so the check may be called before
    // the device is ready.
    if (gl.glGetError == nullptr)
        return true;
    const int kMaxReported = 10;
    int reported = 0;
    for (;;)
    {
        // Each call returns one pending error and clears it, so the loop has to go on until
        // GL_NO_ERROR to empty the queue.
        const GLenum code = gl.glGetError();
        if (code == GL_NO_ERROR)
            return reported == 0;
        ReportGLErrorGLES(prefix, GetGLErrorTextGLES(code), file, line);
        // The error is logged before it is counted: ten errors are all logged and the loop then
        // ends at GL_NO_ERROR, while the eleventh is logged and makes 11 > 10 true. The limit also
        // ends the loop when glGetError keeps answering an error, as it can without a usable
        // context.
        if (++reported > kMaxReported)
        {
            ConsolePrintf("GLES: error count exceeds %i, stop reporting errors\n", kMaxReported);
            return false;
        }
    }
}
