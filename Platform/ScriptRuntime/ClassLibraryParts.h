#pragma once
// The parts of the class library's image, each defined by its own source, in this order.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
// The whole class library image; DefineImages runs it before every other image.
void DefineCorlibImage(Image& image);

void DefineCorlibCoreClasses(Image& image);
void DefineCorlibCollections(Image& image);
void DefineCorlibText(Image& image);
void DefineCorlibReflection(Image& image);
void DefineCorlibUri(Image& image);
void DefineCorlibRegex(Image& image);
void DefineCorlibIO(Image& image);

// An exception class deriving from System.Exception's SystemException, for the parts.
Class* ExceptionClassFor(Image& image, const char* namespaze, const char* name);
} // namespace osk
