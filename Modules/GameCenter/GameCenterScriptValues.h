#pragma once
// The script values the Game Center back end makes for its results: strings from UTF-8 text, and
// arrays of the value types whose layout the script classes share with this code.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Runtime/Scripting/ScriptingTypes.h"

osk::String* NewGameCenterScriptString(const std::string& text);
// An array of count elements of the value type klass, whose elements must be layoutSize bytes;
// null (logged when the sizes differ) when the class is missing or its layout is not that size.
ScriptingArrayPtr NewGameCenterDataArray(ScriptingClassPtr klass, const char* className, size_t layoutSize,
                                         size_t count);
// Element index of an array made by NewGameCenterDataArray.
void* GetGameCenterDataElement(ScriptingArrayPtr array, size_t layoutSize, size_t index);
