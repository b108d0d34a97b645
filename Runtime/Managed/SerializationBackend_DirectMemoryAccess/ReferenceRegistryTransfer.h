#pragma once
// The stored form of a referenced-object registry in the plain stream, after the owner's fields:
// per reference ID in order a type record ("class", "ns", "asm" strings) and, when it names a
// class, the object's fields; a null object is three empty strings; the record ("Terminus",
// "TevraEngine.DMAT", "FAKE_ASM") ends the list. Nested classes are named Outer/Inner with the
// outermost class's namespace.
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryRead;
class BinaryWrite;
class ReferenceRegistry;
class SafeBinaryRead;

struct ScriptTypeNameTriple
{
    core::string className;
    core::string namespaze;
    core::string assembly;
};

inline constexpr const char* kReferenceTerminatorClass = "Terminus";
inline constexpr const char* kReferenceTerminatorNamespace = "TevraEngine.DMAT";
inline constexpr const char* kReferenceTerminatorAssembly = "FAKE_ASM";

void GetTypeNameTriple(ScriptingClassPtr klass, ScriptTypeNameTriple& triple);
// The class a record names; null for the terminator, for empty names and for a class that no
// longer exists (isTerminator tells the first apart).
ScriptingClassPtr FindClassFromTypeNameTriple(const ScriptTypeNameTriple& triple, bool& isTerminator);

void WriteReferenceRegistry(BinaryWrite& transfer, ReferenceRegistry& registry);
// Reads the entries (only when fields named any) and stores them where the fields named them.
void ReadReferenceRegistry(BinaryRead& transfer, ReferenceRegistry& registry);
// Reads the entries through the stored tree, inside the open node "references" (only when
// fields named any): entries "%08X" with their "type" and "data", then "EndOfObjectListMarker".
// A stored node that describes no entries (the one template element of a tree generated for the
// class) holds them in the plain stream form: each entry's data is then read through the layout
// that the reader's source stored for its class (SafeBinaryRead::GetReferenceTypeLayouts), in
// either byte order and converted where the class changed since, and an entry whose class no
// longer exists is passed over by that layout's size; without a stored layout an entry is read
// with its class's current layout in this machine's byte order only. A registry cut short or
// corrupt is refused whole (logged; the reader fails).
void ReadReferenceRegistry(SafeBinaryRead& transfer, ReferenceRegistry& registry);
