#pragma once
// Reads an authored shader file: `#pragma tevra` directives and GLSL 4.50 code. The grammar is
// described at the top of ShaderSourceParser.cpp and in Content/Shaders/README.md.
#include <string>
#include <vector>
#include "DataBuilder/ShaderSource.h"

// One set of keywords of a pass: every variant takes exactly one of them ("" for none).
struct ShaderSourceKeywordSet
{
    std::vector<std::string> keywords;
    bool local = false; // from the shader's local keyword space
    int line = 0;
};

// A chunk of GLSL with the file line of its first line.
struct ShaderSourceCode
{
    std::string text;
    int firstLine = 0;
};

struct ShaderSourceFilePass
{
    ShaderSourcePass pass; // name, tags and state as authored; programs are filled by the compiler
    std::vector<ShaderSourceKeywordSet> keywordSets;
    ShaderSourceCode code;
    int line = 0; // of its `pass` directive
};

struct ShaderSourceFileSubShader
{
    std::vector<ShaderSourceFilePass> passes;
    ShaderSourceTagMap tags;
    int lod = 0;
    int line = 0;
};

struct ShaderSourceFile
{
    std::string path; // as messages name it
    std::string name;
    std::vector<ShaderSourceProperty> properties;
    std::string fallback;
    ShaderSourceCode commonCode; // code before the first sub-shader, put before every pass's code
    std::vector<ShaderSourceFileSubShader> subShaders;
};

// Parses `text` read from `path`. False with every error found, each "<path>:<line>: <message>".
bool ParseShaderSource(const std::string& path, const std::string& text, ShaderSourceFile& out,
                       std::vector<std::string>& errors);

// The variants of a pass: every combination of one keyword from each set, the first set varying
// slowest; each variant lists its non-empty keywords, global ones first. One empty variant when
// the pass declares no set.
struct ShaderSourceVariant
{
    std::vector<std::string> globalKeywords;
    std::vector<std::string> localKeywords;
};
std::vector<ShaderSourceVariant> EnumerateShaderSourceVariants(const std::vector<ShaderSourceKeywordSet>& sets);
