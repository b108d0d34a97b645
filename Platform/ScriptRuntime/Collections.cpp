/*
 * Implements the generic list and dictionary of the script class library natively, and registers
 * them with the collection interfaces they implement. DefineCorlibCollections creates the two open
 * definitions, and GetListClass and GetDictionaryClass then construct a class per set of type
 * arguments. One set of invokers serves these classes: each invoker reads the element classes from
 * the object's genericArguments, adapts the arguments and calls the native functions, which engine
 * code can also call directly. Elements lie unboxed in script arrays and are handled as raw bytes
 * whose size depends on the class, with write barriers where references may be stored.
 */
#include "Platform/ScriptRuntime/Collections.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// Both definitions are null until DefineCorlibCollections has run, so GetListClass and
// GetDictionaryClass may be called only after it.
Class* s_ListDefinition;
Class* s_DictionaryDefinition;

// Bytes one element takes inside an array: the unboxed value for value types, a pointer for
// everything else. On a 64-bit platform an int32 takes 4 and a string 8.
size_t ElementSize(const Class* klass)
{
    return klass->valueType ? klass->valueSize : sizeof(void*);
}

// Stores one element of array at index from value (the object itself for references).
void StoreElement(Array* array, int64_t index, const void* value)
{
    // The element class comes from the array itself, so value must point to data of exactly that
    // class. The index is not checked here; callers pass one that is within the array.
    const Class* element = array->klass->elementClass;
    const size_t size = ElementSize(element);
    char* slot = ArrayElements<char>(array) + static_cast<size_t>(index) * size;
    memcpy(slot, value, size);
    // The barrier follows the write and is skipped only for value types without references. A
    // struct with a reference field still needs it.
    if (!element->valueType || !element->pointerFree)
        WriteBarrier(slot, array);
}

// Arguments arrive as the object for references and as an address for values; the collections
// take the address of the element either way.
const void* ElementArgument(const Class* element, void*& argument)
{
    // The argument is taken by reference so that &argument is the address of the caller's args
    // slot, which outlives this call. For a string key the result points to the slot holding the
    // String*; for an int32 key it is the pointer already in the slot.
    return element->valueType ? argument : &argument;
}

// Turns an element's address into what an invoker returns: a new box for a value type, or the
// stored reference itself, which may be null.
Object* Result(Class* klass, const void* element)
{
    return klass->valueType ? Box(klass, element) : *static_cast<Object* const*>(element);
}

// Must agree with KeysEqual: keys that compare equal have to give the same hash, or FindEntry
// would search the wrong chain. Raises for a null reference key, so callers hash the key before
// they change anything.
uint32_t HashKey(const Class* keyClass, const void* key)
{
    if (!keyClass->valueType)
    {
        const Object* object = *static_cast<Object* const*>(key);
        if (object == nullptr)
            RaiseArgumentNullException("key");
        // The test is on the object's own class, not on keyClass, so strings used as keys of a
        // dictionary keyed by object are hashed by content too.
        if (object->klass == Corlib().string)
        {
            uint32_t hash = 2166136261u;
            for (char16_t unit : ToView(static_cast<const String*>(object)))
                hash = (hash ^ unit) * 16777619u;
            return hash;
        }
        // Other objects are keyed by identity, so the hash holds only while the object keeps its
        // address. The shift drops the low four bits and the upper half is mixed in: 0x10000ABC0
        // gives 0x10000ABC ^ 1 = 0x10000ABD.
        const uintptr_t address = reinterpret_cast<uintptr_t>(object);
        return static_cast<uint32_t>((address >> 4) ^ (address >> 32));
    }
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = static_cast<const uint8_t*>(key);
    for (size_t i = 0; i < keyClass->valueSize; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

bool KeysEqual(const Class* keyClass, const void* a, const void* b)
{
    // Value keys are equal when all valueSize bytes match, the same bytes HashKey reads.
    if (keyClass->valueType)
        return memcmp(a, b, keyClass->valueSize) == 0;
    const Object* x = *static_cast<Object* const*>(a);
    const Object* y = *static_cast<Object* const*>(b);
    // Identity settles every reference type except strings, where two distinct objects with the
    // same text are one key. Two separate boxes of the same number are therefore different keys.
    if (x == y)
        return true;
    if (x != nullptr && y != nullptr && x->klass == Corlib().string && y->klass == Corlib().string)
        return StringEquals(static_cast<const String*>(x), static_cast<const String*>(y));
    return false;
}

int32_t* Int32s(Array* array)
{
    return ArrayElements<int32_t>(array);
}

// Allocates doubled storage and relinks the entries into it. Entry i keeps its index and owns
// keys[i], values[i] and the pair entries[2i] (hash) and entries[2i + 1] (next link). Buckets and
// links hold an entry index plus one, so 0 means none and newly allocated zeroed arrays are
// already empty chains. The version is left to the caller.
void GrowDictionary(DictionaryObject* dictionary)
{
    Class* klass = dictionary->klass;
    Class* keyClass = klass->genericArguments[0];
    Class* valueClass = klass->genericArguments[1];
    // Capacities run 4, 8, 16 and so on. On the first call count is 0, so the loop below never
    // touches the arrays that are still null.
    const int64_t capacity = dictionary->keys != nullptr ? static_cast<int64_t>(dictionary->keys->length) * 2 : 4;
    Array* buckets = NewArray(Corlib().int32, capacity);
    Array* entries = NewArray(Corlib().int32, capacity * 2);
    Array* keys = NewArray(keyClass, capacity);
    Array* values = NewArray(valueClass, capacity);
    for (int32_t i = 0; i < dictionary->count; ++i)
    {
        const size_t keySize = ElementSize(keyClass);
        const size_t valueSize = ElementSize(valueClass);
        StoreElement(keys, i, ArrayElements<char>(dictionary->keys) + i * keySize);
        StoreElement(values, i, ArrayElements<char>(dictionary->values) + i * valueSize);
        // The stored hash is reused, so keys are not hashed again, but the bucket must be worked
        // out anew: hash 13 is in bucket 1 of 4 and in bucket 5 of 8.
        const uint32_t hash = static_cast<uint32_t>(Int32s(dictionary->entries)[2 * i]);
        const int64_t bucket = hash % static_cast<uint64_t>(capacity);
        Int32s(entries)[2 * i] = static_cast<int32_t>(hash);
        // Pushes the entry on the front of its chain: its link takes the old head before the head
        // is replaced.
        Int32s(entries)[2 * i + 1] = Int32s(buckets)[bucket];
        Int32s(buckets)[bucket] = i + 1;
    }
    // The new arrays are attached only now because the loop reads the old ones through the
    // dictionary.
    StoreReference(&dictionary->buckets, buckets);
    StoreReference(&dictionary->entries, entries);
    StoreReference(&dictionary->keys, keys);
    StoreReference(&dictionary->values, values);
}

// Returns the entry index of key, or -1. The hash must come from HashKey for the same key, and key
// is an element address, as ElementArgument gives.
int32_t FindEntry(DictionaryObject* dictionary, const void* key, uint32_t hash)
{
    if (dictionary->buckets == nullptr)
        return -1;
    const Class* keyClass = dictionary->klass->genericArguments[0];
    const size_t keySize = ElementSize(keyClass);
    // Subtracting one turns the stored form back into an index, and the end marker 0 into -1,
    // which stops the loop. A bucket holding 3 starts the walk at entry 2.
    for (int32_t entry = Int32s(dictionary->buckets)[hash % dictionary->buckets->length] - 1; entry >= 0;
         entry = Int32s(dictionary->entries)[2 * entry + 1] - 1)
    {
        // Comparing the full hashes first spares KeysEqual for most entries that merely share the
        // bucket.
        if (static_cast<uint32_t>(Int32s(dictionary->entries)[2 * entry]) == hash &&
            KeysEqual(keyClass, ArrayElements<char>(dictionary->keys) + static_cast<size_t>(entry) * keySize, key))
            return entry;
    }
    return -1;
}

// Invokers shared by every instantiation.
Object* List_ctor(const Method*, void*, void**)
{
    return nullptr;
}
Object* List_Add(const Method*, void* self, void** args)
{
    ListObject* list = static_cast<ListObject*>(self);
    ListAdd(list, ElementArgument(list->klass->genericArguments[0], args[0]));
    return nullptr;
}
Object* List_get_Item(const Method*, void* self, void** args)
{
    ListObject* list = static_cast<ListObject*>(self);
    return Result(list->klass->genericArguments[0], ListElementAddress(list, *static_cast<int32_t*>(args[0])));
}
Object* List_set_Item(const Method*, void* self, void** args)
{
    ListObject* list = static_cast<ListObject*>(self);
    const int32_t index = *static_cast<int32_t*>(args[0]);
    // Called only for its range check, which raises for an index outside 0 to size - 1. Without it
    // the store below could write to an unused slot or past the array.
    ListElementAddress(list, index);
    StoreElement(list->items, index, ElementArgument(list->klass->genericArguments[0], args[1]));
    ++list->version;
    return nullptr;
}
Object* List_get_Count(const Method*, void* self, void**)
{
    return Box(Corlib().int32, &static_cast<ListObject*>(self)->size);
}
Object* List_Clear(const Method*, void* self, void**)
{
    ListClear(static_cast<ListObject*>(self));
    return nullptr;
}

Object* Dictionary_ctor(const Method*, void*, void**)
{
    return nullptr;
}
// Differs from set_Item only in the last argument: true makes DictionarySet raise on a key that is
// present, false makes it replace the value.
Object* Dictionary_Add(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    DictionarySet(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0]),
                  ElementArgument(dictionary->klass->genericArguments[1], args[1]), true);
    return nullptr;
}
Object* Dictionary_set_Item(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    DictionarySet(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0]),
                  ElementArgument(dictionary->klass->genericArguments[1], args[1]), false);
    return nullptr;
}
Object* Dictionary_get_Item(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    void* value = DictionaryFind(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0]));
    // Null means that the key is absent. A stored null reference still has a slot, whose address
    // is not null, and is returned as a normal result.
    if (value == nullptr)
        Raise(CreateException(nullptr, "System.Collections.Generic", "KeyNotFoundException",
                              "The given key was not present in the dictionary."));
    return Result(dictionary->klass->genericArguments[1], value);
}
Object* Dictionary_ContainsKey(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    const bool found =
        DictionaryFind(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0])) != nullptr;
    return Box(Corlib().boolean, &found);
}
Object* Dictionary_TryGetValue(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    Class* valueClass = dictionary->klass->genericArguments[1];
    void* value = DictionaryFind(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0]));
    const size_t size = ElementSize(valueClass);
    // args[1] is the address of the caller's out variable and receives the raw element, unboxed.
    // When the key is absent it is zeroed, giving a null reference or a zero value, so it is
    // written on both paths.
    if (value != nullptr)
        memcpy(args[1], value, size);
    else
        memset(args[1], 0, size);
    const bool found = value != nullptr;
    return Box(Corlib().boolean, &found);
}
Object* Dictionary_Remove(const Method*, void* self, void** args)
{
    DictionaryObject* dictionary = static_cast<DictionaryObject*>(self);
    const bool removed = DictionaryRemove(dictionary, ElementArgument(dictionary->klass->genericArguments[0], args[0]));
    return Box(Corlib().boolean, &removed);
}
Object* Dictionary_get_Count(const Method*, void* self, void**)
{
    return Box(Corlib().int32, &static_cast<DictionaryObject*>(self)->count);
}

// Builds the class for one element type; GetGenericInstance calls it only when that instance does
// not exist yet. The signatures name the real element class while the invokers are shared, since
// they find the class again through the list they are called on.
Class* DefineListInstance(Class* definition, const std::vector<Class*>& arguments)
{
    const CorlibClasses& c = Corlib();
    Class* element = arguments[0];
    return ClassBuilder(*definition->image, "", "", sizeof(ListObject))
        .GenericInstanceOf(definition, arguments)
        .Implements(definition->interfaces[0])
        .Field("_items", ByVal(GetArrayClass(element, 1)), OffsetOf(&ListObject::items), kFieldAttributePrivate)
        .Field("_size", ByVal(c.int32), OffsetOf(&ListObject::size), kFieldAttributePrivate)
        .Field("_version", ByVal(c.int32), OffsetOf(&ListObject::version), kFieldAttributePrivate)
        .Method(".ctor", &List_ctor, ByVal(c.voidClass), {})
        .Method("Add", &List_Add, ByVal(c.voidClass), {{"item", ByVal(element)}})
        .Method("get_Item", &List_get_Item, ByVal(element), {{"index", ByVal(c.int32)}})
        .Method("set_Item", &List_set_Item, ByVal(c.voidClass), {{"index", ByVal(c.int32)}, {"value", ByVal(element)}})
        .Method("get_Count", &List_get_Count, ByVal(c.int32), {})
        .Method("Clear", &List_Clear, ByVal(c.voidClass), {})
        .Done();
}

// Counterpart of DefineListInstance with two arguments, key first and value second. The invokers
// and DictionarySet rely on that order when they index genericArguments.
Class* DefineDictionaryInstance(Class* definition, const std::vector<Class*>& arguments)
{
    const CorlibClasses& c = Corlib();
    Class* key = arguments[0];
    Class* value = arguments[1];
    return ClassBuilder(*definition->image, "", "", sizeof(DictionaryObject))
        .GenericInstanceOf(definition, arguments)
        .Implements(definition->interfaces[0])
        .Field("_buckets", ByVal(GetArrayClass(c.int32, 1)), OffsetOf(&DictionaryObject::buckets),
               kFieldAttributePrivate)
        .Field("_entries", ByVal(GetArrayClass(c.int32, 1)), OffsetOf(&DictionaryObject::entries),
               kFieldAttributePrivate)
        .Field("_keys", ByVal(GetArrayClass(key, 1)), OffsetOf(&DictionaryObject::keys), kFieldAttributePrivate)
        .Field("_values", ByVal(GetArrayClass(value, 1)), OffsetOf(&DictionaryObject::values), kFieldAttributePrivate)
        .Field("_count", ByVal(c.int32), OffsetOf(&DictionaryObject::count), kFieldAttributePrivate)
        .Field("_version", ByVal(c.int32), OffsetOf(&DictionaryObject::version), kFieldAttributePrivate)
        .Method(".ctor", &Dictionary_ctor, ByVal(c.voidClass), {})
        .Method("Add", &Dictionary_Add, ByVal(c.voidClass), {{"key", ByVal(key)}, {"value", ByVal(value)}})
        .Method("get_Item", &Dictionary_get_Item, ByVal(value), {{"key", ByVal(key)}})
        .Method("set_Item", &Dictionary_set_Item, ByVal(c.voidClass), {{"key", ByVal(key)}, {"value", ByVal(value)}})
        .Method("ContainsKey", &Dictionary_ContainsKey, ByVal(c.boolean), {{"key", ByVal(key)}})
        .Method("TryGetValue", &Dictionary_TryGetValue, ByVal(c.boolean), {{"key", ByVal(key)}, {"value", Out(value)}})
        .Method("Remove", &Dictionary_Remove, ByVal(c.boolean), {{"key", ByVal(key)}})
        .Method("get_Count", &Dictionary_get_Count, ByVal(c.int32), {})
        .Done();
}
} // namespace

Class* GetListDefinition()
{
    return s_ListDefinition;
}

Class* GetDictionaryDefinition()
{
    return s_DictionaryDefinition;
}

// Returns the same class for the same element class on later calls, as the instance is made once.
Class* GetListClass(Class* elementClass)
{
    return GetGenericInstance(s_ListDefinition, {elementClass}, &DefineListInstance);
}

Class* GetDictionaryClass(Class* keyClass, Class* valueClass)
{
    return GetGenericInstance(s_DictionaryDefinition, {keyClass, valueClass}, &DefineDictionaryInstance);
}

// No constructor is called, and none is needed, because List_ctor does nothing. listClass must
// come from GetListClass, since the other list functions read its genericArguments.
ListObject* NewList(Class* listClass)
{
    return static_cast<ListObject*>(AllocateObject(listClass));
}

// Appends a copy of the element at value, which is the address of the element even for references
// (a pointer to the object pointer).
void ListAdd(ListObject* list, const void* value)
{
    Class* element = list->klass->genericArguments[0];
    const int64_t capacity = list->items != nullptr ? static_cast<int64_t>(list->items->length) : 0;
    if (list->size == capacity)
    {
        // Grows 0, 4, 8, 16 and so on, so that repeated adds copy each element only a few times on
        // average.
        Array* grown = NewArray(element, capacity == 0 ? 4 : capacity * 2);
        if (list->items != nullptr)
        {
            memcpy(ArrayElements<char>(grown), ArrayElements<char>(list->items),
                   static_cast<size_t>(list->size) * ElementSize(element));
            // One barrier after the block copy, in place of the one per element that StoreElement
            // would make.
            WriteBarrier(ArrayElements<char>(grown), grown);
        }
        StoreReference(&list->items, grown);
    }
    StoreElement(list->items, list->size, value);
    ++list->size;
    ++list->version;
}

// The address points into the current item array. A later ListAdd may move the list to a new array
// and ListRemoveAt shifts the elements, so it should not be kept across changes.
void* ListElementAddress(ListObject* list, int32_t index)
{
    // Checked against size, not capacity: with 5 elements in an array of 8, index 5 raises
    // although the slot exists.
    if (index < 0 || index >= list->size)
        RaiseArgumentOutOfRangeException("index");
    return ArrayElements<char>(list->items) +
           static_cast<size_t>(index) * ElementSize(list->items->klass->elementClass);
}

void ListRemoveAt(ListObject* list, int32_t index)
{
    if (index < 0 || index >= list->size)
        RaiseArgumentOutOfRangeException("index");
    Array* items = list->items;
    const Class* element = items->klass->elementClass;
    const size_t size = ElementSize(element);
    char* first = ArrayElements<char>(items);
    // The ranges overlap, hence memmove. Removing index 1 of 5 moves the three elements 2 to 4
    // down to 1 to 3; removing the last one moves nothing.
    memmove(first + static_cast<size_t>(index) * size, first + static_cast<size_t>(index + 1) * size,
            static_cast<size_t>(list->size - index - 1) * size);
    // The vacated last slot would otherwise keep a second reference to its object and hold it
    // alive.
    memset(first + static_cast<size_t>(list->size - 1) * size, 0, size);
    if (!element->valueType || !element->pointerFree)
        WriteBarrier(first, items);
    --list->size;
    ++list->version;
}

// Keeps the array and its capacity for reuse but zeroes the used slots, so that the removed
// objects are no longer referenced from it.
void ListClear(ListObject* list)
{
    if (list->items != nullptr)
        memset(ArrayElements<char>(list->items), 0,
               static_cast<size_t>(list->size) * ElementSize(list->items->klass->elementClass));
    list->size = 0;
    ++list->version;
}

DictionaryObject* NewDictionary(Class* dictionaryClass)
{
    return static_cast<DictionaryObject*>(AllocateObject(dictionaryClass));
}

// Adds or replaces an entry. A null key, or a duplicate when add is true, raises before anything
// has been changed.
void DictionarySet(DictionaryObject* dictionary, const void* key, const void* value, bool add)
{
    const Class* keyClass = dictionary->klass->genericArguments[0];
    const uint32_t hash = HashKey(keyClass, key);
    const int32_t existing = FindEntry(dictionary, key, hash);
    if (existing >= 0)
    {
        if (add)
            RaiseArgumentException("An item with the same key has already been added.", "key");
        // The key already stored stays in place; only the value is replaced, so count and chains
        // do not change.
        StoreElement(dictionary->values, existing, value);
        ++dictionary->version;
        return;
    }
    // Grows only when every entry slot is taken: the fifth distinct key takes a dictionary from 4
    // to 8. The test follows the lookup, so replacing a value in a full dictionary does not grow
    // it.
    if (dictionary->keys == nullptr || dictionary->count == static_cast<int32_t>(dictionary->keys->length))
        GrowDictionary(dictionary);
    const int32_t entry = dictionary->count++;
    StoreElement(dictionary->keys, entry, key);
    StoreElement(dictionary->values, entry, value);
    // Must be computed after a possible growth, because the number of buckets may just have
    // changed.
    const uint32_t bucket = hash % dictionary->buckets->length;
    Int32s(dictionary->entries)[2 * entry] = static_cast<int32_t>(hash);
    // The link takes over the old head of the chain before the new entry becomes the head; the
    // other order would make the entry link to itself.
    Int32s(dictionary->entries)[2 * entry + 1] = Int32s(dictionary->buckets)[bucket];
    Int32s(dictionary->buckets)[bucket] = entry + 1;
    ++dictionary->version;
}

// Returns the address of the value slot, not a copy, or null when the key is absent. The address
// goes stale when the dictionary grows or an entry is removed.
void* DictionaryFind(DictionaryObject* dictionary, const void* key)
{
    const Class* keyClass = dictionary->klass->genericArguments[0];
    const int32_t entry = FindEntry(dictionary, key, HashKey(keyClass, key));
    if (entry < 0)
        return nullptr;
    return ArrayElements<char>(dictionary->values) +
           static_cast<size_t>(entry) * ElementSize(dictionary->klass->genericArguments[1]);
}

// Keeps entries 0 to count - 1 free of holes, which DictionarySet needs since it appends at count.
// Each successful removal costs time in proportion to the entries and buckets, and changes the
// entry order: removing entry 1 of 4 puts entry 3 in its place.
bool DictionaryRemove(DictionaryObject* dictionary, const void* key)
{
    const Class* keyClass = dictionary->klass->genericArguments[0];
    const int32_t entry = FindEntry(dictionary, key, HashKey(keyClass, key));
    if (entry < 0)
        return false;
    // Move the last entry into the hole, then rebuild the chains: removal is rare in engine use.
    const int32_t last = dictionary->count - 1;
    const size_t keySize = ElementSize(keyClass);
    const size_t valueSize = ElementSize(dictionary->klass->genericArguments[1]);
    if (entry != last)
    {
        StoreElement(dictionary->keys, entry, ArrayElements<char>(dictionary->keys) + last * keySize);
        StoreElement(dictionary->values, entry, ArrayElements<char>(dictionary->values) + last * valueSize);
        // Only the hash is moved; the link is worked out again below for every entry.
        Int32s(dictionary->entries)[2 * entry] = Int32s(dictionary->entries)[2 * last];
    }
    // Clears the slot given up by the last entry, or by the removed one if it was last, so that it
    // holds no object alive.
    memset(ArrayElements<char>(dictionary->keys) + last * keySize, 0, keySize);
    memset(ArrayElements<char>(dictionary->values) + last * valueSize, 0, valueSize);
    dictionary->count = last;
    const uint32_t buckets = static_cast<uint32_t>(dictionary->buckets->length);
    // The buckets must be emptied first, as the loop links each entry to the current head, and an
    // old head could name the removed or moved entry.
    memset(Int32s(dictionary->buckets), 0, buckets * sizeof(int32_t));
    for (int32_t i = 0; i < dictionary->count; ++i)
    {
        const uint32_t bucket = static_cast<uint32_t>(Int32s(dictionary->entries)[2 * i]) % buckets;
        Int32s(dictionary->entries)[2 * i + 1] = Int32s(dictionary->buckets)[bucket];
        Int32s(dictionary->buckets)[bucket] = i + 1;
    }
    ++dictionary->version;
    return true;
}

// Runs while the class library is being defined and needs the basic classes of Corlib() (object,
// int32, boolean, void) to exist. Interfaces are built before the classes that implement them,
// because Implements takes a finished pointer.
void DefineCorlibCollections(Image& image)
{
    const CorlibClasses& c = Corlib();
    // Interface methods have no invoker of their own; a call has to be resolved to the
    // implementing class's method first.
    const uint16_t kAbstract = kMethodAttributePublic | kMethodAttributeVirtual | kMethodAttributeAbstract;
    ClassBuilder(image, "System.Collections", "IEnumerator", sizeof(Object))
        .Interface()
        .Method("MoveNext", nullptr, ByVal(c.boolean), {}, kAbstract)
        .Method("get_Current", nullptr, ByVal(c.object), {}, kAbstract)
        .Method("Reset", nullptr, ByVal(c.voidClass), {}, kAbstract)
        .Done();
    ClassBuilder(image, "System", "IDisposable", sizeof(Object))
        .Interface()
        .Method("Dispose", nullptr, ByVal(c.voidClass), {}, kAbstract)
        .Done();
    Class* enumerable = ClassBuilder(image, "System.Collections", "IEnumerable", sizeof(Object)).Interface().Done();
    Class* collection = ClassBuilder(image, "System.Collections", "ICollection", sizeof(Object))
                            .Interface()
                            .Implements(enumerable)
                            .Done();
    Class* list =
        ClassBuilder(image, "System.Collections", "IList", sizeof(Object)).Interface().Implements(collection).Done();
    Class* dictionary = ClassBuilder(image, "System.Collections", "IDictionary", sizeof(Object))
                            .Interface()
                            .Implements(collection)
                            .Done();
    ClassBuilder(image, "System.Collections", "ArrayList", sizeof(Object)).Implements(list).Done();
    ClassBuilder(image, "System.Collections", "Hashtable", sizeof(Object)).Implements(dictionary).Done();

    ClassBuilder listDefinition(image, "System.Collections.Generic", "List`1", sizeof(ListObject));
    s_ListDefinition = listDefinition.GetClass();
    // The open definition has no element class yet, so _items is described as an array of object.
    // It gets no methods here; those are added to each constructed instance, where the signatures
    // can name the real types.
    listDefinition.GenericDefinition(&DefineListInstance)
        .Implements(list)
        .Field("_items", ByVal(GetArrayClass(c.object, 1)), OffsetOf(&ListObject::items), kFieldAttributePrivate)
        .Field("_size", ByVal(c.int32), OffsetOf(&ListObject::size), kFieldAttributePrivate)
        .Field("_version", ByVal(c.int32), OffsetOf(&ListObject::version), kFieldAttributePrivate)
        .Done();
    ClassBuilder dictionaryDefinition(image, "System.Collections.Generic", "Dictionary`2", sizeof(DictionaryObject));
    s_DictionaryDefinition = dictionaryDefinition.GetClass();
    dictionaryDefinition.GenericDefinition(&DefineDictionaryInstance).Implements(dictionary).Done();
}
} // namespace osk
