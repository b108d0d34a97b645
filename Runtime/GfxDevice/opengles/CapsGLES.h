#pragma once
// The driver probe of the OpenGL ES back end: the context level the driver really gives, its
// extensions, GPU family, limits, features and per-format usage, written into the capability
// record (generic members and its GLES block). Runs once as the device starts, with the query
// entry points loaded and a context current.
//
//   dynamic_array<core::string> names;
//   QueryExtensionNamesGLES(gl, level, names);
//   ParseExtensionsGLES(names);
//   LoadGLEntryPoints(gl, level);
//   if (!InitGraphicsCapsGLES(gl, caps, level, names)) ...   // level may come back lower
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

struct GLEntryPointsGLES;
struct GraphicsCaps;

// The driver's extension names: none under "-no-extensions"; the one GL_EXTENSIONS string split
// at blanks at level 1 (and on "Adreno (TM) 3" renderers at the ES levels); else the indexed
// names.
void QueryExtensionNamesGLES(const GLEntryPointsGLES& gl, int requestedLevel, dynamic_array<core::string>& names);

// Fills caps for the requested level and lowers level to what the driver gives. False (logged),
// with caps untouched apart from the level, when the driver answers no version text (no context
// is current on this thread).
bool InitGraphicsCapsGLES(const GLEntryPointsGLES& gl, GraphicsCaps& caps, int& level,
                          const dynamic_array<core::string>& names);

// The level an OpenGL version caps a request to (ES requests: levels 1 to 5; desktop: 6 to 13).
int CapLevelByVersionGLES(int requestedLevel, int major, int minor);
// Splits a GL_VERSION text: "OpenGL ES 3.0 Acme Fast Driver" gives 3 and "Acme Fast Driver";
// anything else 0 and "n/a".
void ParseVersionStringGLES(const char* version, int& esVersion, core::string& driver);

// Feature predicates shared with the rest of the back end.
bool HasFramebufferInvalidateGLES(const GraphicsCaps& caps, int level);
bool HasTextureStorageGLES(const GraphicsCaps& caps, int level);
bool HasMultipleDrawBuffersGLES(int level);
bool HasDisjointTimerQueryGLES(const GraphicsCaps& caps);
