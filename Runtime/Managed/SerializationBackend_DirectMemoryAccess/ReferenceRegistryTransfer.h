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
class ManagedReferencesRegistry;
class SafeBinaryRead;

// A script class named by three strings: its class name, its namespace and the file name of its
// assembly (without extension). Nested classes are named Outer/Inner with the outermost class's
// namespace; the end-of-list marker has a record of its own.
struct ReferencedManagedType
{
    core::string className;
    core::string namespaze;
    core::string assembly;

    // Fills record for klass; null gives three empty strings.
    static void FromClass(ReferencedManagedType& record, ScriptingClassPtr klass);
    // The class the record names; null for the end-of-list marker, for empty names and for a
    // class that no longer exists (isTerminator tells the first apart).
    ScriptingClassPtr ToClass(bool& isTerminator) const;
};

inline constexpr const char* kReferenceTerminatorClass = "Terminus";
inline constexpr const char* kReferenceTerminatorNamespace = "TevraEngine.DMAT";
inline constexpr const char* kReferenceTerminatorAssembly = "FAKE_ASM";

void WriteReferenceRegistry(BinaryWrite& transfer, ManagedReferencesRegistry& registry);
// Reads the entries (only when fields named any) and stores them where the fields named them.
void ReadReferenceRegistry(BinaryRead& transfer, ManagedReferencesRegistry& registry);
// Reads the entries through the stored tree, inside the open node "references" (only when
// fields named any): entries "%08X" with their "type" and "data", then "EndOfObjectListMarker".
// A stored node that describes no entries (the one template element of a tree generated for the
// class) holds them in the plain stream form: each entry's data is then read through the layout
// that the reader's source stored for its class (SafeBinaryRead::GetReferenceTypeLayouts), in
// either byte order and converted where the class changed since, and an entry whose class no
// longer exists is passed over by that layout's size; without a stored layout an entry is read
// with its class's current layout in this machine's byte order only. A registry cut short or
// corrupt is refused whole (logged; the reader fails).
void ReadReferenceRegistry(SafeBinaryRead& transfer, ManagedReferencesRegistry& registry);
