/*
 * Cuts a combined GLSL text into stage texts and adapts each one to the context, by searching for
 * known strings and patching characters rather than by parsing. FromCaps gathers the decisions
 * into one options record, and the per-stage Prepare functions read that record and share the
 * helpers for defines and the version line. Splitting has to come first, because these helpers
 * patch only the first match in a text. Instancing array sizes take two steps: one function
 * records placeholder offsets and another writes the number over them. Nothing is kept between
 * calls; results go into the caller's strings and arrays.
 */
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/GfxDevice/ShaderSourceUtility.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Indexed by the stage enum, so the order must follow it. Slot 0 is empty because stage numbers
// start at 1.
const char* const kStageSymbols[kGlslStageCountGLES] = {"", "VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Moves two indices inwards and copies only when something is cut. In a text of blanks alone the
// first index runs up to the second, and the result is empty.
void Trim(core::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    if (begin == 0 && end == text.size())
        return;
    text = core::string(text.c_str() + begin, end - begin, kMemTempAlloc);
}

// The first occurrence of a complete define line; npos when the text has none.
size_t FindDefineLine(const core::string& text, const char* line)
{
    const size_t length = std::strlen(line);
    size_t at = text.find(line, 0, length);
    while (at != core::string::npos)
    {
        const size_t after = at + length;
        // A match counts only when it fills its whole line. In "#define X 10" a search for
        // "#define X 1" finds the characters, but the '0' after them turns it down. A carriage
        // return also ends the line, so texts with CRLF line ends match too.
        const bool startsLine = at == 0 || text[at - 1] == '\n';
        const bool endsLine = after == text.size() || text[after] == '\n' || text[after] == '\r';
        if (startsLine && endsLine)
            return at;
        at = text.find(line, at + 1, length);
    }
    return core::string::npos;
}

// Sets the last character of a define line ("... 1" to "... 0"), when the text has the line.
void SwitchDefine(core::string& text, const char* line, char value)
{
    const size_t at = FindDefineLine(text, line);
    if (at != core::string::npos)
        text[at + std::strlen(line) - 1] = value;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the rest of a version line names the ES profile.
bool NamesESProfile(const core::string& text, size_t from)
{
    size_t end = text.find('\n', from);
    if (end == core::string::npos)
        end = text.size();
    size_t at = from;
    while (at < end && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // Asks for a blank or the end of the line after "es", so that a longer word starting with
    // these letters is not taken for the profile.
    return at + 2 <= end && text[at] == 'e' && text[at + 1] == 's' &&
           (at + 2 == end || IsTrimmed(text[at + 2]));
}

void EraseExternalImageExtension(core::string& text)
{
    const size_t name = text.find("GL_OES_EGL_image_external");
    if (name == core::string::npos)
        return;
    // Searches backwards from the extension's name, which finds the directive nearest to it and
    // leaves earlier #extension lines alone.
    const size_t directive = text.rfind("#extension", name);
    if (directive == core::string::npos)
        return;
    // The line break stays, so the numbers of later lines do not move. The text itself gets
    // shorter, so placeholder offsets have to be taken after this step.
    const size_t lineEnd = text.find('\n', directive);
    text.erase(directive, lineEnd == core::string::npos ? core::string::npos : lineEnd - directive);
}

// Each define is spelled with the value that is searched for. SwitchDefine replaces the last
// character, so the value has to stay a single character at the end of the string.
const char kUniformBuffersDefine[] = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1";
const char kUniformLocationDefine[] = "#define TEVRA_SUPPORTS_UNIFORM_LOCATION 1";
const char kDynamicIndexDefine[] = "#define TEVRA_DYNAMIC_INDEX_ES2 0";
const char kPrecisionBranch[] = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
} // namespace

const char* GetGlslStageSymbolGLES(int stage)
{
    // A number outside 1 to 5 gives an empty string, not null.
    return stage > 0 && stage < kGlslStageCountGLES ? kStageSymbols[stage] : "";
}

bool HasExplicitUniformLocationsGLES(int level)
{
    return (level >= kGLES31 && level <= kGLES32) || (level >= kGL43 && level <= kGL45);
}

GlslSourceOptionsGLES GlslSourceOptionsGLES::FromCaps(const GraphicsCaps& caps)
{
    const GraphicsCapsGLES& g = caps.glesCaps;
    GlslSourceOptionsGLES options;
    options.hasUniformBuffers = g.hasUniformBuffers;
    options.hasExplicitUniformLocations = HasExplicitUniformLocationsGLES(g.contextLevel);
    options.hasVertexTextures = g.hasVertexTextures != 0;
    options.isNvidia = g.isNvidia;
    // Indexing counts as missing only when an ES 2.0 context level meets one of the two device
    // flags; the same device on a higher level keeps it.
    options.hasDynamicUniformIndexing = !(g.contextLevel == kGLES20 && (g.isVivante || g.isTegra));
    options.hasClipDistances = g.hasClipDistances;
    options.isESContext = !IsDesktopLevelGLES(g.contextLevel);
    options.majorVersion = g.majorVersion;
    options.minorVersion = g.minorVersion;
    options.instancingArraySize = g.instancingArraySize;
    return options;
}

void SplitGlslSourceGLES(const core::string& combined, core::string texts[kGlslStageCountGLES])
{
    core::string remainder(kMemTempAlloc);
    core::string rest(combined.c_str(), combined.size(), kMemTempAlloc);
    // Each round works on what the previous one left over, so after the last stage rest holds the
    // text outside all stage blocks. That shared part is complete only then, which is why it is
    // put in front of the stages in a second loop.
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
    {
        texts[stage] = ExtractIfdefBlocks(kStageSymbols[stage], rest, &remainder);
        rest.swap(remainder);
    }
    texts[0].clear();
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
    {
        // Without this test an absent stage would receive the shared text and look like a present
        // one.
        if (texts[stage].size() > 2)
            texts[stage].insert(0, rest);
        Trim(texts[stage]);
    }
}

bool FindInstancingPlaceholdersGLES(const core::string& text, dynamic_array<uint64_t>& offsets)
{
    int seen = 0;
    for (size_t at = text.find(kInstancingPlaceholderGLES); at != core::string::npos;
         at = text.find(kInstancingPlaceholderGLES, at + kInstancingPlaceholderLengthGLES))
    {
        // With placeholders at 100, 400 and 900 only 900 is recorded. One or two placeholders give
        // true with no offset added, so an empty list does not mean that the text has none.
        if (++seen > 2)
            offsets.push_back(at);
    }
    return seen > 0;
}

void WriteInstancingArraySizeGLES(core::string& text, const dynamic_array<uint64_t>& offsets, int arraySize)
{
    char padded[kInstancingPlaceholderLengthGLES + 1];
    std::memset(padded, ' ', kInstancingPlaceholderLengthGLES);
    const int written = std::snprintf(padded, sizeof(padded), "%d", arraySize);
    // snprintf ends the number with a zero byte, which would otherwise land inside the shader
    // text. For 128 the buffer becomes "128" and 32 blanks.
    if (written >= 0 && static_cast<size_t>(written) < kInstancingPlaceholderLengthGLES)
        padded[written] = ' ';
    for (uint64_t offset : offsets)
    {
        // The offset is compared first because the unsigned subtraction would wrap for an offset
        // past the end.
        if (offset > text.size() || text.size() - offset < kInstancingPlaceholderLengthGLES)
            continue;
        std::memcpy(text.data() + offset, padded, kInstancingPlaceholderLengthGLES);
    }
}

uint32_t GetClipDistanceMaskGLES(const core::string& vertexText, bool hasClipDistances)
{
    uint32_t mask = 0;
    if (!hasClipDistances)
        return mask;
    const char marker[] = "HLSLcc_ClipDistances_";
    const size_t length = sizeof(marker) - 1;
    // Markers ending in 3 and 4 give 3 | 4 = 7. A marker without digits adds nothing.
    for (size_t at = vertexText.find(marker); at != core::string::npos; at = vertexText.find(marker, at + length))
    {
        // Parse the digits in place: the text need not end after them.
        uint32_t value = 0;
        for (size_t i = at + length; i < vertexText.size() && IsDigit(vertexText[i]); ++i)
            value = value * 10u + static_cast<uint32_t>(vertexText[i] - '0');
        mask |= value;
    }
    return mask;
}

void UpgradeGlslVersionGLES(core::string& text, const GlslSourceOptionsGLES& options)
{
    const size_t at = text.find("#version ");
    if (at == core::string::npos)
        return;
    const size_t number = at + 9;
    // Exactly three digits are accepted, since the patch below writes to fixed positions.
    if (number + 3 > text.size() || !IsDigit(text[number]) || !IsDigit(text[number + 1]) ||
        !IsDigit(text[number + 2]))
        return;
    if (number + 3 < text.size() && IsDigit(text[number + 3]))
        return;
    // Version 100 is the ES 2.0 shading language, whose syntax differs from 300 and later, so
    // raising the number alone would break the text.
    if (std::memcmp(text.c_str() + number, "100", 3) == 0)
        return;
    // A version line of the other profile would name a version that does not exist there.
    if (NamesESProfile(text, number + 3) != options.isESContext)
        return;
    // Each part is written as one character and so has to be a single digit.
    if (options.majorVersion < 0 || options.majorVersion > 9 || options.minorVersion < 0 || options.minorVersion > 9)
        return;
    const int current = (text[number] - '0') * 100 + (text[number + 1] - '0') * 10 + (text[number + 2] - '0');
    const int wanted = options.majorVersion * 100 + options.minorVersion * 10;
    if (wanted <= current)
        return;
    // Two digits are enough, as the third stays as it is. On ES 3.1, "300 es" gives 310 > 300 and
    // becomes "310 es", while "320 es" is left alone.
    text[number] = static_cast<char>('0' + options.majorVersion);
    text[number + 1] = static_cast<char>('0' + options.minorVersion);
}

bool PrepareVertexTextGLES(core::string& text, const GlslSourceOptionsGLES& options)
{
    // This is a plain text search, so a sampling call in a comment or an inactive preprocessor
    // branch counts as well.
    if (!options.hasVertexTextures &&
        (text.find("texture2D") != core::string::npos || text.find("tex2D") != core::string::npos))
    {
        TEVRA_LOG_ERROR("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    if (!options.hasUniformBuffers)
        SwitchDefine(text, kUniformBuffersDefine, '0');
    // Explicit uniform locations need a recent language version, so either the define is switched
    // off or the version line is raised to what the context offers.
    if (!options.hasExplicitUniformLocations)
        SwitchDefine(text, kUniformLocationDefine, '0');
    else
        UpgradeGlslVersionGLES(text, options);
    if (!options.hasVertexTextures && options.isNvidia)
        EraseExternalImageExtension(text);
    return true;
}

void PrepareFragmentTextGLES(core::string& text, const GlslSourceOptionsGLES& options, bool precisionRetry)
{
    if (!options.hasUniformBuffers)
        SwitchDefine(text, kUniformBuffersDefine, '0');
    if (!options.hasExplicitUniformLocations)
        SwitchDefine(text, kUniformLocationDefine, '0');
    else
        UpgradeGlslVersionGLES(text, options);
    if (precisionRetry)
    {
        const size_t at = text.find(kPrecisionBranch);
        if (at != core::string::npos)
        {
            const size_t length = sizeof(kPrecisionBranch) - 1;
            // Blanking the whole directive first removes the symbol name, so "#if 1" stands alone
            // on its line and still pairs with the #else or #endif that follows.
            std::memset(text.data() + at, ' ', length);
            std::memcpy(text.data() + at, "#if 1", 5);
        }
    }
    // This define works the other way round from the two above: it is looked for as 0 and switched
    // on when the device can do it.
    if (options.hasDynamicUniformIndexing)
        SwitchDefine(text, kDynamicIndexDefine, '1');
}

void PrepareOtherStageTextGLES(core::string& text, const GlslSourceOptionsGLES& options)
{
    if (options.hasExplicitUniformLocations)
        UpgradeGlslVersionGLES(text, options);
    else
        SwitchDefine(text, kUniformLocationDefine, '0');
    if (!options.hasUniformBuffers)
        SwitchDefine(text, kUniformBuffersDefine, '0');
}
