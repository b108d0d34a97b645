#pragma once
// Text between engine strings and the platform's strings (std::string holding UTF-8 on this
// platform). Text that is not valid UTF-8 does not cross.
#include <string>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/UTF8.h"

// The platform string's text; empty for none (null) or text that is not UTF-8.
core::string NSStringToCoreString(const std::string* text);
// A platform string of a UTF-8 C string; empty for null or text that is not UTF-8.
std::string CStringToNSString(const char* text);
std::string CoreStringToNSString(const core::string& text);
