/*
 * Builds a library by searching shader source text instead of compiling it. Compile makes two
 * passes: the first gathers the "// mtl-" directives, the second finds the entry points and
 * attaches to each one the directives that carry its name. That order lets a directive stand
 * anywhere in the source, before or after its function. The resulting list of entry points is what
 * later lookups by name are answered from.
 */
#include "Platform/Metal/MTLLibrary.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include "Platform/Foundation/NSError.h"

namespace
{
const char* kCompilerDomain = "MTLLibraryErrorDomain";
const long kCompileFailure = 3;
const long kCompileWarning = 4;

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The rest of the line after a directive, trimmed.
std::string DirectiveText(const std::string& source, size_t start)
{
    size_t end = source.find('\n', start);
    if (end == std::string::npos)
        end = source.size();
    while (start < end && std::isspace(static_cast<unsigned char>(source[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(source[end - 1])))
        --end;
    return source.substr(start, end - start);
}

// Finds "<keyword> <return type...> <name> (" at a word boundary; answers the name.
bool ReadEntryName(const std::string& source, size_t keywordEnd, std::string& name)
{
    // Works backwards from the first parenthesis: for "vertex VertexOut vsMain (" it skips the
    // space before the parenthesis, then collects identifier characters until the space before
    // vsMain.
    const size_t paren = source.find('(', keywordEnd);
    if (paren == std::string::npos)
        return false;
    // The identifier right before the parenthesis; nothing but a type may lie between.
    size_t end = paren;
    while (end > keywordEnd && std::isspace(static_cast<unsigned char>(source[end - 1])))
        --end;
    size_t start = end;
    while (start > keywordEnd && IsIdentifierChar(source[start - 1]))
        --start;
    // No identifier stands before the parenthesis, as in "vertex (".
    if (start == end || start == keywordEnd)
        return false;
    // A semicolon or brace on the way means the parenthesis belongs to later code, so the keyword
    // did not start a function.
    for (size_t i = keywordEnd; i < start; ++i)
        if (source[i] == ';' || source[i] == '{' || source[i] == '}')
            return false;
    name = source.substr(start, end - start);
    return true;
}
// The data type of a stage-input directive's type name (None for a name not listed).
MTLDataType StageInputTypeOfName(const char* name)
{
    // The uint vectors are reached by offset, so the three values after MTLDataTypeUInt must be
    // uint2, uint3 and uint4 in that order.
    static const struct
    {
        const char* name;
        MTLDataType type;
    } kTypes[] = {
        {"float", MTLDataTypeFloat}, {"float2", MTLDataTypeFloat2}, {"float3", MTLDataTypeFloat3},
        {"float4", MTLDataTypeFloat4}, {"half", MTLDataTypeHalf},   {"half2", MTLDataTypeHalf2},
        {"half3", MTLDataTypeHalf3},   {"half4", MTLDataTypeHalf4}, {"int", MTLDataTypeInt},
        {"int2", MTLDataTypeInt2},     {"int3", MTLDataTypeInt3},   {"int4", MTLDataTypeInt4},
        {"uint", MTLDataTypeUInt},     {"uint2", MTLDataType(MTLDataTypeUInt + 1)},
        {"uint3", MTLDataType(MTLDataTypeUInt + 2)}, {"uint4", MTLDataType(MTLDataTypeUInt + 3)},
    };
    for (const auto& entry : kTypes)
        if (std::strcmp(entry.name, name) == 0)
            return entry.type;
    return MTLDataTypeNone;
}
} // namespace

MTLLibrary* MTLLibrary::Compile(MTLDevice* device, const char* text, const MTLCompileOptions* /*options*/,
                                NSError** error)
{
    // Cleared at the start so that a caller's old pointer is not taken for a result of this
    // compile.
    if (error != nullptr)
        *error = nullptr;
    const std::string source = text != nullptr ? text : "";
    std::vector<std::pair<std::string, std::pair<MTLPatchType, int64_t>>> patches;
    std::vector<std::pair<std::string, MTLStageInputAttribute>> stageInputs;
    std::vector<std::string> textureQuads;
    std::string warning;
    for (size_t at = source.find("// mtl-"); at != std::string::npos; at = source.find("// mtl-", at + 1))
    {
        // The marker "// mtl-" is 7 characters long, so this is where the directive's keyword
        // begins.
        const size_t directive = at + 7;
        if (source.compare(directive, 6, "error:") == 0)
        {
            // The first error directive ends the compile before a library is allocated, so there
            // is nothing to release; a warning read earlier is dropped.
            if (error != nullptr)
                *error = NSError::errorWithDomain(kCompilerDomain, kCompileFailure,
                                                  DirectiveText(source, directive + 6).c_str());
            return nullptr;
        }
        // Only one warning is kept: a later directive replaces an earlier one.
        if (source.compare(directive, 8, "warning:") == 0)
            warning = DirectiveText(source, directive + 8);
        else if (source.compare(directive, 6, "patch:") == 0)
        {
            char name[128] = {}, kind[16] = {};
            long long points = 0;
            // The field widths leave room for the terminator. A directive with fewer than three
            // readable fields is ignored, and a kind other than "quad" counts as triangle.
            if (std::sscanf(DirectiveText(source, directive + 6).c_str(), "%127s %15s %lld", name, kind, &points) == 3)
                patches.push_back({name, {std::strcmp(kind, "quad") == 0 ? MTLPatchTypeQuad : MTLPatchTypeTriangle, points}});
        }
        else if (source.compare(directive, 13, "texture-quad:") == 0)
        {
            char vertexName[128] = {}, fragmentName[128] = {};
            if (std::sscanf(DirectiveText(source, directive + 13).c_str(), "%127s %127s", vertexName, fragmentName) == 2)
            {
                // Both names go into one flat list, so each function is flagged on its own and the
                // pairing itself is not recorded.
                textureQuads.push_back(vertexName);
                textureQuads.push_back(fragmentName);
            }
        }
        else if (source.compare(directive, 12, "stage-input:") == 0)
        {
            char name[128] = {}, type[16] = {}, kind[16] = {};
            unsigned long long index = 0;
            if (std::sscanf(DirectiveText(source, directive + 12).c_str(), "%127s %llu %15s %15s", name, &index, type,
                            kind) == 4)
            {
                MTLStageInputAttribute attribute;
                // "vsTess 2 float3 control" gives an attribute named "vsTess_2" with index 2, type
                // float3 and control-point data. An unlisted type name still adds the attribute,
                // with type None.
                attribute.name = std::string(name) + "_" + std::to_string(index);
                attribute.attributeIndex = index;
                attribute.attributeType = StageInputTypeOfName(type);
                attribute.isPatchData = std::strcmp(kind, "patch") == 0;
                attribute.isPatchControlPointData = std::strcmp(kind, "control") == 0;
                stageInputs.push_back({name, attribute});
            }
        }
    }

    MTLLibrary* library = new MTLLibrary(device);
    const struct
    {
        const char* keyword;
        MTLFunctionType type;
    } kKinds[] = {{"vertex", MTLFunctionTypeVertex}, {"fragment", MTLFunctionTypeFragment}, {"kernel", MTLFunctionTypeKernel}};
    // Searching one keyword at a time groups the entry points by kind: vertex, then fragment, then
    // kernel, with source order kept only inside a kind.
    for (const auto& kind : kKinds)
    {
        const size_t length = std::strlen(kind.keyword);
        for (size_t at = source.find(kind.keyword); at != std::string::npos; at = source.find(kind.keyword, at + length))
        {
            // Whole words only: "my_vertex" fails the test before the keyword and "vertexCount"
            // the one after it. A keyword ending the source fails too.
            const bool boundaryBefore = at == 0 || !IsIdentifierChar(source[at - 1]);
            const bool boundaryAfter = at + length < source.size() && std::isspace(static_cast<unsigned char>(source[at + length]));
            // Skip words inside comments: the line before the keyword must not hold "//".
            const size_t lineStart = source.rfind('\n', at);
            // The search starts at the line break before the keyword, or at 0 on the first line,
            // so a "//" on an earlier line does not count.
            const size_t comment = source.find("//", lineStart == std::string::npos ? 0 : lineStart);
            if (!boundaryBefore || !boundaryAfter || (comment != std::string::npos && comment < at))
                continue;
            std::string name;
            if (!ReadEntryName(source, at + length, name))
                continue;
            // Without an attribute or a directive, a function reports no patch type and -1 control
            // points.
            EntryPoint entry{name, kind.type, MTLPatchTypeNone, -1, {}};
            entry.drawsTextureQuad = (kind.type == MTLFunctionTypeVertex || kind.type == MTLFunctionTypeFragment) &&
                                     std::find(textureQuads.begin(), textureQuads.end(), name) != textureQuads.end();
            // A [[patch(kind, n)]] attribute just before a vertex function.
            const size_t attribute = source.rfind("[[patch(", at);
            // The attribute belongs to this function only if no ';' or '}' comes between them;
            // otherwise it was written for an earlier one. When neither character follows at all,
            // the result is npos, the largest value, and the test still holds.
            if (kind.type == MTLFunctionTypeVertex && attribute != std::string::npos &&
                source.find_first_of(";}", attribute) > at)
            {
                char patchKind[16] = {};
                long long points = 0;
                // The 8 skips "[[patch(", so "[[patch(quad, 16)]]" is read from "quad, 16" and
                // gives a quad patch with 16 control points.
                if (std::sscanf(source.c_str() + attribute + 8, "%15[a-z] , %lld", patchKind, &points) == 2)
                {
                    entry.patchType = std::strcmp(patchKind, "quad") == 0 ? MTLPatchTypeQuad : MTLPatchTypeTriangle;
                    entry.patchControlPointCount = points;
                }
            }
            // Runs after the attribute was read, so a patch directive overrides it, and the last
            // directive for a name wins.
            for (const auto& patch : patches)
                if (patch.first == name)
                {
                    entry.patchType = patch.second.first;
                    entry.patchControlPointCount = patch.second.second;
                }
            // Appending in list order keeps the attributes in the order of their directives.
            for (const auto& input : stageInputs)
                if (input.first == name)
                    entry.stageInputAttributes.push_back(input.second);
            library->m_EntryPoints.push_back(entry);
        }
    }
    // A warning sets the error although a library is returned, so callers must tell failure by the
    // null library, not by the error.
    if (!warning.empty() && error != nullptr)
        *error = NSError::errorWithDomain(kCompilerDomain, kCompileWarning, warning.c_str());
    return library;
}

MTLFunction* MTLLibrary::newFunctionWithName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The first match wins. As entry points are grouped by kind, a name used by both a vertex and
    // a fragment function gives the vertex one.
    for (const EntryPoint& entry : m_EntryPoints)
        if (entry.name == name)
        {
            // The function holds its own copies of the name and the attributes, so it does not
            // depend on the library staying alive.
            MTLFunction* function = new MTLFunction(m_Device, entry.name, entry.type, entry.patchType,
                                                    entry.patchControlPointCount, entry.stageInputAttributes);
            function->setDrawsTextureQuad(entry.drawsTextureQuad);
            return function;
        }
    return nullptr;
}

std::vector<std::string> MTLLibrary::functionNames() const
{
    // Names come in the order of the scan, and a name found twice is listed twice.
    std::vector<std::string> names;
    for (const EntryPoint& entry : m_EntryPoints)
        names.push_back(entry.name);
    return names;
}
