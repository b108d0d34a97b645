#pragma once
// Where the array of an array or List field lives. A plain array field is its own target; a
// List field's target is the list's item array, with the list's element count as the length.
// A List field holding null gets a new list, which reaches the field only when something is
// stored back.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

class ScriptingArrayAccessor
{
public:
    ScriptingArrayAccessor(const SerializationCommand& command, const SerializationCommandContext& context);

    // The target's array and length; -1 when the field holds no array or there is no object.
    ScriptingArrayHolder Read() const;
    // Puts the holder's array into the target (and, for a list, its length as the element count
    // and the list into the field).
    void Store(const ScriptingArrayHolder& holder);
    ScriptingClassPtr GetElementClass() const { return m_Command.elementClass; }
    // The byte size of one element in a new array of the command's element class.
    int32_t GetElementSize() const;

private:
    const SerializationCommand& m_Command;
    const SerializationCommandContext& m_Context;
    bool m_IsList = false;
    ScriptingObjectPtr m_List;
};

// Gives the holder a new array of count elements unless the one it holds has that length.
void EnsureHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementSize,
                       int32_t count);

// What a reader read, stored into the holder (a new array unless it has that length): count
// values of elementSize bytes; one new script string per text.
void StoreValuesInHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementSize,
                              const void* values, int32_t count);
void StoreStringsInHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass,
                               const std::vector<core::string>& texts);
// A fixed-size buffer field takes as many of the count values as it holds.
void StoreValuesInFixedBuffer(const SerializationCommand& command, const SerializationCommandContext& context,
                              const void* values, size_t count, size_t valueSize);
// Element i of the holder's object array, made of elementClass (and stored) when missing; null
// when none could be made.
ScriptingObjectPtr HolderObjectElementOrNew(ScriptingArrayHolder& holder, int32_t i, ScriptingClassPtr elementClass);

// A reader's array command: the element routine fills the holder read from the field, and what
// it leaves there is stored back unless the field still holds no array.
void ReadArrayThroughElementRoutine(const SerializationCommand& command, SerializationCommandContext& context);

// The byte size of one element of an array of nested objects: a struct is held inline, a class
// by reference.
int32_t NestedArrayElementSize(ScriptingClassPtr elementClass);
