// The authored shader reader (DataBuilder's shader compiler): any text is parsed into passes,
// states and keyword sets, or refused with at least one "<file>:<line>: " reason; the variants
// of every accepted pass stay within the limit the reader enforces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/ShaderSourceParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ShaderSourceFile file;
    std::vector<std::string> errors;
    if (!ParseShaderSource("fuzz.shader", text, file, errors))
    {
        if (errors.empty())
            __builtin_trap(); // a refusal always says why
        for (const std::string& e : errors)
            if (e.rfind("fuzz.shader:", 0) != 0)
                __builtin_trap();
        return 0;
    }
    for (const ShaderSourceFileSubShader& sub : file.subShaders)
        for (const ShaderSourceFilePass& pass : sub.passes)
            if (EnumerateShaderSourceVariants(pass.keywordSets).size() > 256)
                __builtin_trap();
    return 0;
}
