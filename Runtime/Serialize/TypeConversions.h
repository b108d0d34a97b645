#pragma once
// The registry of conversions between stored basic types, consulted by the type-tree-checked
// reader when a field is stored under another type name than the one it is read as. The
// standard conversions, registered when the persistent manager is created: "float" <->
// "double", "int" -> "float", and between the integer types "UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16",
// "UInt8", "SInt8" and "bool" (truncating or sign-extending; non-zero becomes true), and a
// class ID ("Type*") read as an integer. A floating-point value is never converted to an
// integer: such a field keeps its value.
//
// Registration happens at start-up; lookups come from any reading thread afterwards.
#include "Runtime/Serialize/SafeBinaryRead.h"

// Adds the standard conversions (once per process, at the persistent manager's creation).
void RegisterStandardTypeConversions();
// Adds or replaces the routine for (stored type, expected type). The texts must live as long as
// the program.
void RegisterTypeConversion(const char* storedType, const char* expectedType,
                            SafeBinaryRead::ConversionFunction routine);
// The routine for the pair, or null.
SafeBinaryRead::ConversionFunction FindTypeConversion(const char* storedType, const char* expectedType);
// What a standard routine does once it has read the stored value: its width, and the step that
// turns the value (in the host's byte order, a stored bool already 0 or 1) into the field.
struct PlainConversion
{
    SafeBinaryRead::PlainConversionFunction convert;
    uint32_t storedSize;
};
// The plain form of routine when it is one of the standard conversions (whatever pair it is
// registered for now); false for any other routine, which readers go on calling.
bool FindPlainConversion(SafeBinaryRead::ConversionFunction routine, PlainConversion& plain);
// Removes every conversion (engine shutdown); the registry is not filled again.
void ClearTypeConversions();
