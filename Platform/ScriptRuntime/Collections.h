#pragma once
// The class library's generic collections as native code uses them: List`1 and Dictionary`2 of
// System.Collections.Generic. One native implementation serves every instantiation; element
// sizes and the handling of keys come from the type arguments.
//
//   osk::Class* ints = osk::GetListClass(osk::Corlib().int32);
//   osk::ListObject* list = osk::NewList(ints);
//   int32_t value = 7;
//   osk::ListAdd(list, &value);
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
struct ListObject : Object
{
    Array* items; // the first field after the header
    int32_t size;
    int32_t version;
};
OSK_SCRIPT_CLASS(ListObject);

struct DictionaryObject : Object
{
    Array* buckets; // Int32[]: first entry of each bucket plus one, 0 for none
    Array* entries; // Int32[]: per entry its hash and the next entry of its bucket plus one
    Array* keys;
    Array* values;
    int32_t count;
    int32_t version;
};
OSK_SCRIPT_CLASS(DictionaryObject);

Class* GetListDefinition();
Class* GetDictionaryDefinition();
Class* GetListClass(Class* elementClass);
Class* GetDictionaryClass(Class* keyClass, Class* valueClass);

ListObject* NewList(Class* listClass);
// value points at the element: the object pointer itself for reference elements.
void ListAdd(ListObject* list, const void* value);
// The address of element index; raises ArgumentOutOfRangeException outside 0..size-1.
void* ListElementAddress(ListObject* list, int32_t index);
void ListClear(ListObject* list);
// Removes element index, moving the later ones down; raises ArgumentOutOfRangeException outside
// 0..size-1.
void ListRemoveAt(ListObject* list, int32_t index);

DictionaryObject* NewDictionary(Class* dictionaryClass);
// Adds or replaces; with add set, an existing key raises ArgumentException.
void DictionarySet(DictionaryObject* dictionary, const void* key, const void* value, bool add);
// The address of the value stored under key, null when absent.
void* DictionaryFind(DictionaryObject* dictionary, const void* key);
bool DictionaryRemove(DictionaryObject* dictionary, const void* key);

} // namespace osk
