#pragma once
// What the navigation test behaviours print: a vector as "(x, y, z)" with two decimals, and a line
// "<game object> <behaviour> <text>" on standard output, flushed at once.
#include <string>
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Component;
}

namespace PlayerTests
{
std::string FormatVector(const TevraEngine::Vector3& v);
void PrintFromBehaviour(TevraEngine::Component* behaviour, const char* behaviourName, const std::string& text);
} // namespace PlayerTests
