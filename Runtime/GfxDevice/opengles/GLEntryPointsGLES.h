/*
 * Declares the call table for GL, the loader that fills it and the helpers that log GL errors. One
 * macro list of names and types is expanded into the struct's members, the index enumeration, the
 * name array and the slot switch, so all of them keep the same order. A start goes through
 * LoadGLQueryEntryPoints, then the reading of version and extensions, then LoadGLEntryPoints with
 * the level found. A different lookup has to be installed before those calls, because they read it
 * while they run. A new function needs an entry in the list and a step in the loader that fills
 * it.
 */
#pragma once
// The table of GL functions the OpenGL ES back end calls. The back end links no GL library:
// every function is looked up by name in the running process when the device starts, and a
// function the driver does not have stays null. Extension variants of functions that later
// versions made core go into the core function's member (see LoadGLEntryPoints).
//
//   api.gl.glBindTexture(GL_TEXTURE_2D, name);
//   if (api.gl.glObjectLabel != nullptr) ...
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

// Signatures of the members that the OpenGL ES headers do not declare (desktop OpenGL and a few
// extension functions), as the published prototypes give them.
typedef void (*GLFn_glFramebufferTexture3D)(GLenum, GLenum, GLenum, GLuint, GLint, GLint);
// Target, sample count, internal format, width, height and whether the sample positions are fixed.
// Unlike glTexImage2D it takes no pixel pointer: it only sets up storage, and the samples are
// written by rendering.
typedef void (*GLFn_glTexImage2DMultisample)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
// The result is written through a 64-bit pointer, so the caller's variable must be a full
// GLuint64. Timer results are in nanoseconds, and 32 bits would wrap after about 4.29 seconds. The
// core, EXT and NV variants are all stored under this one type, so they must keep the same
// parameters.
typedef void (*GLFn_glGetQueryObjectui64v)(GLuint, GLenum, GLuint64*);
// Selects a single colour buffer by its constant. It is not a shorter spelling of glDrawBuffers,
// which takes a count and an array, so one cannot be stored in the other's member.
typedef void (*GLFn_glDrawBuffer)(GLenum);
// Face first, then the mode, such as GL_LINE for wireframe. Both are GLenum, so swapped arguments
// compile and only show up as a GL error. ES has no such core function, so test the member before
// use.
typedef void (*GLFn_glPolygonMode)(GLenum, GLenum);
// Takes a double where glClearDepthf takes a float. The two are passed differently in a call, so a
// pointer to one must never be stored under the type of the other. Use glClearDepthf where this
// member is null.
typedef void (*GLFn_glClearDepth)(double);
// The first argument is the texture's name, not a target such as GL_TEXTURE_2D, so nothing has to
// be bound for the query and the current bindings stay as they are. A target passed by mistake
// compiles, since both are unsigned integers.
typedef void (*GLFn_glGetTextureParameteriv)(GLuint, GLenum, GLint*);
// The same kind of query by texture name, with the mip level as second argument: 0 is the
// full-size image, and for a 256 wide texture level 3 reports a width of 32.
typedef void (*GLFn_glGetTextureLevelParameteriv)(GLuint, GLint, GLenum, GLint*);
// Takes no arguments because it works on bound state: the multisampled framebuffer must be bound
// for reading and the single-sampled one for drawing before the call. With the wrong bindings it
// resolves the wrong pair or raises a GL error.
typedef void (*GLFn_glResolveMultisampleFramebufferAPPLE)();
// The first five parameters are those of glFramebufferTexture2D; the sixth is the sample count.
// The EXT and IMG functions share this signature, which is what lets the loader put either into
// the same member.
typedef void (*GLFn_glFramebufferTexture2DMultisample)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei);
// The first name is the new view and the third argument is the texture whose storage it shares;
// both are GLuint, so swapping them compiles. The last four are first level, level count, first
// layer and layer count: mips 2 to 4 of layer 0 are 2, 3, 0, 1. The new name must come from
// glGenTextures and must not have been bound yet, and the original needs immutable storage.
typedef void (*GLFn_glTextureView)(GLuint, GLenum, GLuint, GLenum, GLuint, GLuint, GLuint, GLuint);
// Target, mip level, three offsets, three sizes and the commit flag: GL_TRUE gives the region
// memory, GL_FALSE takes it away again. Offsets must be multiples of the format's page size, and
// so must the sizes unless the region reaches the edge of the level. The ARB and EXT variants
// share this type.
typedef void (*GLFn_glTexPageCommitment)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean);

// Every member: GLES_ENTRY_POINT(name, function pointer type).
#define GLES_ENTRY_POINT_LIST(GLES_ENTRY_POINT) \
    GLES_ENTRY_POINT(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
    GLES_ENTRY_POINT(glAttachShader, PFNGLATTACHSHADERPROC) \
    GLES_ENTRY_POINT(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    GLES_ENTRY_POINT(glBindBuffer, PFNGLBINDBUFFERPROC) \
    GLES_ENTRY_POINT(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    GLES_ENTRY_POINT(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    GLES_ENTRY_POINT(glBindTexture, PFNGLBINDTEXTUREPROC) \
    GLES_ENTRY_POINT(glBlendEquation, PFNGLBLENDEQUATIONPROC) \
    GLES_ENTRY_POINT(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    GLES_ENTRY_POINT(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    GLES_ENTRY_POINT(glBufferData, PFNGLBUFFERDATAPROC) \
    GLES_ENTRY_POINT(glBufferSubData, PFNGLBUFFERSUBDATAPROC) \
    GLES_ENTRY_POINT(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    GLES_ENTRY_POINT(glClear, PFNGLCLEARPROC) \
    GLES_ENTRY_POINT(glClearColor, PFNGLCLEARCOLORPROC) \
    GLES_ENTRY_POINT(glClearDepthf, PFNGLCLEARDEPTHFPROC) \
    GLES_ENTRY_POINT(glClearStencil, PFNGLCLEARSTENCILPROC) \
    GLES_ENTRY_POINT(glColorMask, PFNGLCOLORMASKPROC) \
    GLES_ENTRY_POINT(glCompileShader, PFNGLCOMPILESHADERPROC) \
    GLES_ENTRY_POINT(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    GLES_ENTRY_POINT(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC) \
    GLES_ENTRY_POINT(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC) \
    GLES_ENTRY_POINT(glCopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC) \
    GLES_ENTRY_POINT(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
    GLES_ENTRY_POINT(glCreateShader, PFNGLCREATESHADERPROC) \
    GLES_ENTRY_POINT(glCullFace, PFNGLCULLFACEPROC) \
    GLES_ENTRY_POINT(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    GLES_ENTRY_POINT(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    GLES_ENTRY_POINT(glDeleteProgram, PFNGLDELETEPROGRAMPROC) \
    GLES_ENTRY_POINT(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    GLES_ENTRY_POINT(glDeleteShader, PFNGLDELETESHADERPROC) \
    GLES_ENTRY_POINT(glDeleteTextures, PFNGLDELETETEXTURESPROC) \
    GLES_ENTRY_POINT(glDepthFunc, PFNGLDEPTHFUNCPROC) \
    GLES_ENTRY_POINT(glDepthMask, PFNGLDEPTHMASKPROC) \
    GLES_ENTRY_POINT(glDetachShader, PFNGLDETACHSHADERPROC) \
    GLES_ENTRY_POINT(glDisable, PFNGLDISABLEPROC) \
    GLES_ENTRY_POINT(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    GLES_ENTRY_POINT(glDrawArrays, PFNGLDRAWARRAYSPROC) \
    GLES_ENTRY_POINT(glDrawElements, PFNGLDRAWELEMENTSPROC) \
    GLES_ENTRY_POINT(glIsEnabled, PFNGLISENABLEDPROC) \
    GLES_ENTRY_POINT(glEnable, PFNGLENABLEPROC) \
    GLES_ENTRY_POINT(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    GLES_ENTRY_POINT(glFinish, PFNGLFINISHPROC) \
    GLES_ENTRY_POINT(glFlush, PFNGLFLUSHPROC) \
    GLES_ENTRY_POINT(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    GLES_ENTRY_POINT(glGetRenderbufferParameteriv, PFNGLGETRENDERBUFFERPARAMETERIVPROC) \
    GLES_ENTRY_POINT(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    GLES_ENTRY_POINT(glFramebufferTexture3D, GLFn_glFramebufferTexture3D) \
    GLES_ENTRY_POINT(glFrontFace, PFNGLFRONTFACEPROC) \
    GLES_ENTRY_POINT(glGenBuffers, PFNGLGENBUFFERSPROC) \
    GLES_ENTRY_POINT(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    GLES_ENTRY_POINT(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    GLES_ENTRY_POINT(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    GLES_ENTRY_POINT(glGenTextures, PFNGLGENTEXTURESPROC) \
    GLES_ENTRY_POINT(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) \
    GLES_ENTRY_POINT(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    GLES_ENTRY_POINT(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    GLES_ENTRY_POINT(glGetError, PFNGLGETERRORPROC) \
    GLES_ENTRY_POINT(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC) \
    GLES_ENTRY_POINT(glGetIntegerv, PFNGLGETINTEGERVPROC) \
    GLES_ENTRY_POINT(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
    GLES_ENTRY_POINT(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    GLES_ENTRY_POINT(glValidateProgram, PFNGLVALIDATEPROGRAMPROC) \
    GLES_ENTRY_POINT(glGetShaderiv, PFNGLGETSHADERIVPROC) \
    GLES_ENTRY_POINT(glGetShaderSource, PFNGLGETSHADERSOURCEPROC) \
    GLES_ENTRY_POINT(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    GLES_ENTRY_POINT(glGetShaderPrecisionFormat, PFNGLGETSHADERPRECISIONFORMATPROC) \
    GLES_ENTRY_POINT(glGetString, PFNGLGETSTRINGPROC) \
    GLES_ENTRY_POINT(glGetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC) \
    GLES_ENTRY_POINT(glGetTexLevelParameterfv, PFNGLGETTEXLEVELPARAMETERFVPROC) \
    GLES_ENTRY_POINT(glGetTexLevelParameteriv, PFNGLGETTEXLEVELPARAMETERIVPROC) \
    GLES_ENTRY_POINT(glGetUniformiv, PFNGLGETUNIFORMIVPROC) \
    GLES_ENTRY_POINT(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    GLES_ENTRY_POINT(glGetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC) \
    GLES_ENTRY_POINT(glLinkProgram, PFNGLLINKPROGRAMPROC) \
    GLES_ENTRY_POINT(glPixelStorei, PFNGLPIXELSTOREIPROC) \
    GLES_ENTRY_POINT(glPolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    GLES_ENTRY_POINT(glReadPixels, PFNGLREADPIXELSPROC) \
    GLES_ENTRY_POINT(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    GLES_ENTRY_POINT(glScissor, PFNGLSCISSORPROC) \
    GLES_ENTRY_POINT(glShaderSource, PFNGLSHADERSOURCEPROC) \
    GLES_ENTRY_POINT(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    GLES_ENTRY_POINT(glStencilMask, PFNGLSTENCILMASKPROC) \
    GLES_ENTRY_POINT(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    GLES_ENTRY_POINT(glTexImage2D, PFNGLTEXIMAGE2DPROC) \
    GLES_ENTRY_POINT(glTexImage2DMultisample, GLFn_glTexImage2DMultisample) \
    GLES_ENTRY_POINT(glTexParameterf, PFNGLTEXPARAMETERFPROC) \
    GLES_ENTRY_POINT(glTexParameteri, PFNGLTEXPARAMETERIPROC) \
    GLES_ENTRY_POINT(glTexParameteriv, PFNGLTEXPARAMETERIVPROC) \
    GLES_ENTRY_POINT(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    GLES_ENTRY_POINT(glUniform1fv, PFNGLUNIFORM1FVPROC) \
    GLES_ENTRY_POINT(glUniform1i, PFNGLUNIFORM1IPROC) \
    GLES_ENTRY_POINT(glUniform1iv, PFNGLUNIFORM1IVPROC) \
    GLES_ENTRY_POINT(glUniform1uiv, PFNGLUNIFORM1UIVPROC) \
    GLES_ENTRY_POINT(glUniform2fv, PFNGLUNIFORM2FVPROC) \
    GLES_ENTRY_POINT(glUniform2iv, PFNGLUNIFORM2IVPROC) \
    GLES_ENTRY_POINT(glUniform2uiv, PFNGLUNIFORM2UIVPROC) \
    GLES_ENTRY_POINT(glUniform3fv, PFNGLUNIFORM3FVPROC) \
    GLES_ENTRY_POINT(glUniform3iv, PFNGLUNIFORM3IVPROC) \
    GLES_ENTRY_POINT(glUniform3uiv, PFNGLUNIFORM3UIVPROC) \
    GLES_ENTRY_POINT(glUniform4fv, PFNGLUNIFORM4FVPROC) \
    GLES_ENTRY_POINT(glUniform4iv, PFNGLUNIFORM4IVPROC) \
    GLES_ENTRY_POINT(glUniform4uiv, PFNGLUNIFORM4UIVPROC) \
    GLES_ENTRY_POINT(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    GLES_ENTRY_POINT(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    GLES_ENTRY_POINT(glUseProgram, PFNGLUSEPROGRAMPROC) \
    GLES_ENTRY_POINT(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC) \
    GLES_ENTRY_POINT(glVertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC) \
    GLES_ENTRY_POINT(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    GLES_ENTRY_POINT(glViewport, PFNGLVIEWPORTPROC) \
    GLES_ENTRY_POINT(glGenQueries, PFNGLGENQUERIESPROC) \
    GLES_ENTRY_POINT(glDeleteQueries, PFNGLDELETEQUERIESPROC) \
    GLES_ENTRY_POINT(glBeginQuery, PFNGLBEGINQUERYPROC) \
    GLES_ENTRY_POINT(glEndQuery, PFNGLENDQUERYPROC) \
    GLES_ENTRY_POINT(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    GLES_ENTRY_POINT(glIsVertexArray, PFNGLISVERTEXARRAYPROC) \
    GLES_ENTRY_POINT(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    GLES_ENTRY_POINT(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    GLES_ENTRY_POINT(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    GLES_ENTRY_POINT(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC) \
    GLES_ENTRY_POINT(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    GLES_ENTRY_POINT(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    GLES_ENTRY_POINT(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    GLES_ENTRY_POINT(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    GLES_ENTRY_POINT(glTexImage3D, PFNGLTEXIMAGE3DPROC) \
    GLES_ENTRY_POINT(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    GLES_ENTRY_POINT(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC) \
    GLES_ENTRY_POINT(glTexStorage2D, PFNGLTEXSTORAGE2DPROC) \
    GLES_ENTRY_POINT(glTexStorage3D, PFNGLTEXSTORAGE3DPROC) \
    GLES_ENTRY_POINT(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    GLES_ENTRY_POINT(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    GLES_ENTRY_POINT(glGetStringi, PFNGLGETSTRINGIPROC) \
    GLES_ENTRY_POINT(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC) \
    GLES_ENTRY_POINT(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    GLES_ENTRY_POINT(glUnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    GLES_ENTRY_POINT(glFlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC) \
    GLES_ENTRY_POINT(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) \
    GLES_ENTRY_POINT(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC) \
    GLES_ENTRY_POINT(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) \
    GLES_ENTRY_POINT(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC) \
    GLES_ENTRY_POINT(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
    GLES_ENTRY_POINT(glReadBuffer, PFNGLREADBUFFERPROC) \
    GLES_ENTRY_POINT(glFramebufferTextureLayer, PFNGLFRAMEBUFFERTEXTURELAYERPROC) \
    GLES_ENTRY_POINT(glFramebufferTexture, PFNGLFRAMEBUFFERTEXTUREPROC) \
    GLES_ENTRY_POINT(glBindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    GLES_ENTRY_POINT(glBindBufferRange, PFNGLBINDBUFFERRANGEPROC) \
    GLES_ENTRY_POINT(glGetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC) \
    GLES_ENTRY_POINT(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) \
    GLES_ENTRY_POINT(glGetUniformIndices, PFNGLGETUNIFORMINDICESPROC) \
    GLES_ENTRY_POINT(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC) \
    GLES_ENTRY_POINT(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC) \
    GLES_ENTRY_POINT(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC) \
    GLES_ENTRY_POINT(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    GLES_ENTRY_POINT(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    GLES_ENTRY_POINT(glProgramBinary, PFNGLPROGRAMBINARYPROC) \
    GLES_ENTRY_POINT(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC) \
    GLES_ENTRY_POINT(glGenSamplers, PFNGLGENSAMPLERSPROC) \
    GLES_ENTRY_POINT(glDeleteSamplers, PFNGLDELETESAMPLERSPROC) \
    GLES_ENTRY_POINT(glBindSampler, PFNGLBINDSAMPLERPROC) \
    GLES_ENTRY_POINT(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC) \
    GLES_ENTRY_POINT(glGetInternalformativ, PFNGLGETINTERNALFORMATIVPROC) \
    GLES_ENTRY_POINT(glFenceSync, PFNGLFENCESYNCPROC) \
    GLES_ENTRY_POINT(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC) \
    GLES_ENTRY_POINT(glDeleteSync, PFNGLDELETESYNCPROC) \
    GLES_ENTRY_POINT(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC) \
    GLES_ENTRY_POINT(glProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC) \
    GLES_ENTRY_POINT(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC) \
    GLES_ENTRY_POINT(glProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC) \
    GLES_ENTRY_POINT(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC) \
    GLES_ENTRY_POINT(glProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC) \
    GLES_ENTRY_POINT(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC) \
    GLES_ENTRY_POINT(glProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC) \
    GLES_ENTRY_POINT(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC) \
    GLES_ENTRY_POINT(glProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC) \
    GLES_ENTRY_POINT(glProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC) \
    GLES_ENTRY_POINT(glProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC) \
    GLES_ENTRY_POINT(glProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC) \
    GLES_ENTRY_POINT(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC) \
    GLES_ENTRY_POINT(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC) \
    GLES_ENTRY_POINT(glDispatchComputeIndirect, PFNGLDISPATCHCOMPUTEINDIRECTPROC) \
    GLES_ENTRY_POINT(glGetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC) \
    GLES_ENTRY_POINT(glGetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC) \
    GLES_ENTRY_POINT(glGetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC) \
    GLES_ENTRY_POINT(glDrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC) \
    GLES_ENTRY_POINT(glDrawElementsIndirect, PFNGLDRAWELEMENTSINDIRECTPROC) \
    GLES_ENTRY_POINT(glMemoryBarrier, PFNGLMEMORYBARRIERPROC) \
    GLES_ENTRY_POINT(glPatchParameteri, PFNGLPATCHPARAMETERIPROC) \
    GLES_ENTRY_POINT(glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC) \
    GLES_ENTRY_POINT(glTexStorage3DMultisample, PFNGLTEXSTORAGE3DMULTISAMPLEPROC) \
    GLES_ENTRY_POINT(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC) \
    GLES_ENTRY_POINT(glDrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC) \
    GLES_ENTRY_POINT(glBlendFuncSeparatei, PFNGLBLENDFUNCSEPARATEIPROC) \
    GLES_ENTRY_POINT(glBlendEquationi, PFNGLBLENDEQUATIONIPROC) \
    GLES_ENTRY_POINT(glBlendEquationSeparatei, PFNGLBLENDEQUATIONSEPARATEIPROC) \
    GLES_ENTRY_POINT(glColorMaski, PFNGLCOLORMASKIPROC) \
    GLES_ENTRY_POINT(glBlendBarrier, PFNGLBLENDBARRIERPROC) \
    GLES_ENTRY_POINT(glGetQueryObjectui64v, GLFn_glGetQueryObjectui64v) \
    GLES_ENTRY_POINT(glDrawBuffer, GLFn_glDrawBuffer) \
    GLES_ENTRY_POINT(glPolygonMode, GLFn_glPolygonMode) \
    GLES_ENTRY_POINT(glClearDepth, GLFn_glClearDepth) \
    GLES_ENTRY_POINT(glGetTextureParameteriv, GLFn_glGetTextureParameteriv) \
    GLES_ENTRY_POINT(glGetTextureLevelParameteriv, GLFn_glGetTextureLevelParameteriv) \
    GLES_ENTRY_POINT(glResolveMultisampleFramebufferAPPLE, GLFn_glResolveMultisampleFramebufferAPPLE) \
    GLES_ENTRY_POINT(glFramebufferTexture2DMultisample, GLFn_glFramebufferTexture2DMultisample) \
    GLES_ENTRY_POINT(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLPROC) \
    GLES_ENTRY_POINT(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKPROC) \
    GLES_ENTRY_POINT(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTPROC) \
    GLES_ENTRY_POINT(glObjectLabel, PFNGLOBJECTLABELPROC) \
    GLES_ENTRY_POINT(glGetObjectLabel, PFNGLGETOBJECTLABELPROC) \
    GLES_ENTRY_POINT(glPushDebugGroup, PFNGLPUSHDEBUGGROUPPROC) \
    GLES_ENTRY_POINT(glPopDebugGroup, PFNGLPOPDEBUGGROUPPROC) \
    GLES_ENTRY_POINT(glPushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC) \
    GLES_ENTRY_POINT(glPopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC) \
    GLES_ENTRY_POINT(glLabelObjectEXT, PFNGLLABELOBJECTEXTPROC) \
    GLES_ENTRY_POINT(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC) \
    GLES_ENTRY_POINT(glTexBuffer, PFNGLTEXBUFFERPROC) \
    GLES_ENTRY_POINT(glTextureView, GLFn_glTextureView) \
    GLES_ENTRY_POINT(glMapBufferOES, PFNGLMAPBUFFEROESPROC) \
    GLES_ENTRY_POINT(glEGLImageTargetTexture2DOES, PFNGLEGLIMAGETARGETTEXTURE2DOESPROC) \
    GLES_ENTRY_POINT(glTexPageCommitment, GLFn_glTexPageCommitment) \
    GLES_ENTRY_POINT(glFramebufferTextureMultiviewOVR, PFNGLFRAMEBUFFERTEXTUREMULTIVIEWOVRPROC) \
    GLES_ENTRY_POINT(glFramebufferTextureMultisampleMultiviewOVR, PFNGLFRAMEBUFFERTEXTUREMULTISAMPLEMULTIVIEWOVRPROC) \
    GLES_ENTRY_POINT(glTexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC) \
    GLES_ENTRY_POINT(glBufferStorageEXT, PFNGLBUFFERSTORAGEEXTPROC)

// A flat set of raw function pointers that owns nothing, so a copy is as good as the original and
// needs no cleanup. Calling a null member crashes, so any function that depends on the level or on
// an extension has to be tested first. A non-null suffix-free member may hold an extension
// variant, so it does not prove that the context has the core version.
struct GLEntryPointsGLES
{
// The null initialiser matters beyond safety against stray values: the loader's fallbacks store
// only into members that are null, so an uninitialised member would look filled and never get its
// function.
#define GLES_DECLARE_ENTRY_POINT(name, type) type name = nullptr;
    // Members are laid out in list order, but reach one by index through GetGLEntryPointSlot
    // rather than by pointer arithmetic on the struct.
    GLES_ENTRY_POINT_LIST(GLES_DECLARE_ENTRY_POINT)
#undef GLES_DECLARE_ENTRY_POINT
};

// The index of every member, in the order of the list.
enum GLEntryPointIndexGLES
{
// Pastes the prefix to the member's name: glActiveTexture is first in the list and gives
// kGLEntry_glActiveTexture = 0, and glAttachShader follows with 1.
#define GLES_ENTRY_POINT_INDEX(name, type) kGLEntry_##name,
    // The count comes straight after the expanded list, so it equals the number of entries and
    // serves as array size and loop limit. It has to stay last. Inserting a function in the middle
    // of the list shifts every later index, so use the enumerators and do not store the numbers
    // anywhere that outlives the build.
    GLES_ENTRY_POINT_LIST(GLES_ENTRY_POINT_INDEX)
#undef GLES_ENTRY_POINT_INDEX
    kGLEntryPointCountGLES
};

// The member names in index order.
extern const char* const kGLEntryPointNamesGLES[kGLEntryPointCountGLES];
// The member of an index as an untyped pointer slot (null for an index out of range).
void** GetGLEntryPointSlot(GLEntryPointsGLES& table, int index);

// A function of the running process by name, or null: the process opens itself once (dlopen of
// no file, under a one-time initialisation) and every name is resolved with dlsym there. The GL
// libraries must have been loaded with global visibility first (the platform's context creation
// does it), else every lookup is null.
void* LookupGLEntryPoint(const char* name);

// Where the loader finds functions. plain: a name of the running process (LookupGLEntryPoint);
// extension: a suffixed extension function, asked only when the extension's bit is set (the
// process first, then the driver's own address lookup). Tests install stub drivers here.
struct GLEntryPointLookupGLES
{
    // Must answer null for a name it does not know. A made-up pointer would count as found, and
    // the loader would then skip the variants that come after it. It is asked for suffixed names
    // too, as the first step of an extension lookup.
    void* (*plain)(const char* name);
    // Asked only after plain has answered null for the same name. Both pointers must be set when a
    // pair is installed, since a pair with a null in it is replaced by the real lookup. The
    // strings passed in are literals, so a stub may compare or record them without copying.
    void* (*extension)(const char* name);
};
// The lookup the loader uses; null restores the real one. Returns the previous one.
GLEntryPointLookupGLES SetGLEntryPointLookupGLES(const GLEntryPointLookupGLES* lookup);
// Refers to the live pair, not to a snapshot: after the next SetGLEntryPointLookupGLES the same
// reference shows the new pointers. Copy the struct to keep the present ones, for instance to wrap
// the current lookup in one that counts or filters names. A wrapper must call the saved copy,
// because calling through this reference once it is installed would lead back to itself.
const GLEntryPointLookupGLES& GetGLEntryPointLookupGLES();

// Fills only glGetString, glGetIntegerv and glGetStringi (before the version and extensions are
// known).
void LoadGLQueryEntryPoints(GLEntryPointsGLES& table);
// Fills the whole table for a context level (ContextLevelGLES); the extension set must be parsed
// already, since the fallbacks test it.
void LoadGLEntryPoints(GLEntryPointsGLES& table, int level);

// True when no GL error was pending. Each pending error is logged in words (prefix: null or a
// text put before them); after the eleventh the check stops, prints that it stops and answers
// false, leaving the rest pending.
bool CheckGLErrorsGLES(const GLEntryPointsGLES& table, const char* prefix, const char* file, int line);
// Logs one GL error through the log dispatch at the given source position.
void ReportGLErrorGLES(const char* prefix, const char* text, const char* file, int line);
// The words for a glGetError code ("Unknown error" for others).
const char* GetGLErrorTextGLES(GLenum code);
