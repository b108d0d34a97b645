#pragma once
// Reading combined shader sources and the parameter names a shader compiler reports: the OpenGL
// ES back end keeps one source per program with its stages in #ifdef blocks, and its reflection
// names array elements "name[0]" and struct members "struct[index].member".
#include <cstddef>
#include "Runtime/Core/CoreString.h"

// The contents of every block that opens with "#ifdef <keyword>" (followed by white space) up to
// its matching "#endif", concatenated; nested #if blocks stay inside. `remainder`, when given,
// receives the source with those blocks (and the character after each "#endif") removed; with no
// block it receives the whole source.
core::string ExtractIfdefBlocks(const char* keyword, const core::string& source, core::string* remainder = nullptr);

// True when the name ends with "[0]" (reported through `endsWithFirstIndex`) or the parameter is
// an array of more than one element.
bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* endsWithFirstIndex = nullptr);

// Splits "Lights[2].color" into struct "Lights", member "color" and index 2, and
// "LightsArray.color" into "LightsArray", "color", 0. False when the name is no struct member;
// true otherwise, with `error` set (and the parts left alone) when the name nests arrays or its
// index is not a number.
bool SplitStructParameterName(const char* name, core::string& structName, core::string& memberName, int& index,
                              core::string& error);
