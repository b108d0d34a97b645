#pragma once
// Preparing a GLSL program text for the context it is compiled on. A program arrives as one text
// with each stage inside "#ifdef VERTEX", "#ifdef FRAGMENT", ... blocks; it is cut into one text
// per stage, and each is patched so that one text runs on OpenGL ES 2.0, ES 3.x and desktop GL:
// switchable defines, the version line, the instancing array size placeholder, the fragment
// precision fallback. Same-length patches change characters in place, so recorded offsets stay
// valid. Nothing here calls GL.
//
//   core::string texts[kGlslStageCountGLES];
//   SplitGlslSourceGLES(combined, texts);
//   GlslSourceOptionsGLES options = GlslSourceOptionsGLES::FromCaps(GetGraphicsCaps());
//   if (PrepareVertexTextGLES(texts[kGlslStageVertex], options)) ...
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

struct GraphicsCaps;

// Stage numbering of the program texts (0 unused).
enum GlslStageGLES
{
    kGlslStageVertex = 1,
    kGlslStageFragment = 2,
    kGlslStageGeometry = 3,
    kGlslStageHull = 4,
    kGlslStageDomain = 5,
    kGlslStageCountGLES = 6
};

// The preprocessor symbol that encloses a stage's code ("VERTEX", ...).
const char* GetGlslStageSymbolGLES(int stage);

// What the rewrites depend on, read once from the capability record.
struct GlslSourceOptionsGLES
{
    bool hasUniformBuffers = false;
    bool hasExplicitUniformLocations = false;
    bool hasVertexTextures = false;
    bool isNvidia = false;
    bool hasDynamicUniformIndexing = true;
    bool hasClipDistances = false;
    // The context is OpenGL ES (its version lines carry "es"), not desktop GL.
    bool isESContext = true;
    int majorVersion = 2;
    int minorVersion = 0;
    int instancingArraySize = 2;

    static GlslSourceOptionsGLES FromCaps(const GraphicsCaps& caps);
};

// Whether the context level lets shaders place their own uniforms and blocks (ES 3.1 and later,
// GL 4.3 and later).
bool HasExplicitUniformLocationsGLES(int contextLevel);

constexpr const char* kInstancingPlaceholderGLES = "TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE";
constexpr size_t kInstancingPlaceholderLengthGLES = 35;

// Cuts the combined text into stage texts (texts[1] to texts[5]); an absent stage is empty. The
// text outside every block stands at the top of each stage whose block holds more than two
// characters; each result is trimmed of blanks, tabs and line breaks at both ends.
void SplitGlslSourceGLES(const core::string& combined, core::string texts[kGlslStageCountGLES]);

// Appends to offsets the byte offset of the third and every later instancing placeholder of the
// text; true when the text holds the placeholder at all.
bool FindInstancingPlaceholdersGLES(const core::string& text, dynamic_array<uint64_t>& offsets);
// Overwrites the placeholder at every offset with the array size, padded with blanks to the
// placeholder's length. Offsets whose 35 characters do not fit in the text are skipped.
void WriteInstancingArraySizeGLES(core::string& text, const dynamic_array<uint64_t>& offsets, int arraySize);

// The clip distances the vertex text writes: the number after each "HLSLcc_ClipDistances_",
// OR-ed together; 0 without clip distance support.
uint32_t GetClipDistanceMaskGLES(const core::string& vertexText, bool hasClipDistances);

// Patches the version line for the context: only upwards, only "#version 100" never, and only
// a line of the context's own profile ("es" lines on ES contexts, the others on desktop GL).
void UpgradeGlslVersionGLES(core::string& text, const GlslSourceOptionsGLES& options);

// The per-stage rewrites. The vertex one refuses (false, logged) a vertex text that samples
// textures on a device without vertex textures, and leaves the text as it was then.
bool PrepareVertexTextGLES(core::string& text, const GlslSourceOptionsGLES& options);
// precisionRetry: the second build attempt, which always takes the high-precision branch.
void PrepareFragmentTextGLES(core::string& text, const GlslSourceOptionsGLES& options, bool precisionRetry);
// Geometry, hull and domain texts.
void PrepareOtherStageTextGLES(core::string& text, const GlslSourceOptionsGLES& options);
