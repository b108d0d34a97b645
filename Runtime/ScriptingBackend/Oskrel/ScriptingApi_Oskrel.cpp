/*
 * Answers metadata questions by reading the osk class, method, field and type records directly,
 * and passes object creation, calls and collection on to osk functions. The method searches build
 * on one another: FindMethodInHierarchy and FindMethodBelow climb the parent chain and ask
 * FindMethod about one class at a time. NewObject, NewArray and the string constructors turn a
 * ScriptException into null, whereas InvokeMethod hands a raised exception back through its
 * out-parameter. A liveness walk runs from LivenessBegin through its roots to LivenessEnd, which
 * releases the forwarder. The state kept between calls is the observer list that
 * RegisterInternalCall reads.
 */
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include <alloca.h>
#include <cstdlib>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Liveness.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/UTF8.h"

namespace Scripting
{
namespace
{
// Conversions of up to this many bytes of scratch use the stack (499 UTF-16 units).
constexpr size_t kStackScratchBytes = 1999;

typedef dynamic_array<InternalCallObserver> ObserverArray;
RuntimeStatic<ObserverArray> s_Observers(kMemDynamicArray, 16, "Scripting", "InternalCallObservers");

// Inheritance of the attribute counts: an entry whose class derives from attributeClass matches,
// so asking for a base attribute also finds its subclasses. Only the given record is searched; the
// parents of the class or method that owns it are not visited.
bool HasAttribute(const osk::CustomAttributeInfo& info, ScriptingClassPtr attributeClass)
{
    for (const osk::CustomAttribute& entry : info.entries)
    {
        if (osk::IsSubclassOf(entry.klass, attributeClass, false))
            return true;
    }
    return false;
}

// Each flag only narrows the result, so asking for instance-only and static-only together matches
// nothing.
bool MatchesFlags(ScriptingMethodPtr method, int32_t flags)
{
    // kFindMethodThisClassOnly is left out of the mask because it steers the walk over classes,
    // not the choice of a method. With flags 8 the mask gives 0 and every method passes; with 9 it
    // gives 1 and the instance test below applies.
    if ((flags & (kFindMethodInstanceOnly | kFindMethodStaticOnly | kFindMethodParameterless)) == 0)
        return true;
    if ((flags & kFindMethodInstanceOnly) != 0 && method->IsStatic())
        return false;
    if ((flags & kFindMethodStaticOnly) != 0 && !method->IsStatic())
        return false;
    if ((flags & kFindMethodParameterless) != 0 && method->GetParameterCount() != 0)
        return false;
    return true;
}

// The engine's liveness callback receives wrappers; the runtime reports raw pointers, which have
// the wrapper's layout. The forwarder lives from LivenessBegin to LivenessEnd.
struct LivenessForwarder
{
    void (*registerObjects)(ScriptingObjectPtr* objects, int32_t count, void* userData);
    void* userData;
};

void ForwardLivenessObjects(osk::Object** objects, int32_t count, void* data)
{
    const LivenessForwarder* forwarder = static_cast<const LivenessForwarder*>(data);
    forwarder->registerObjects(reinterpret_cast<ScriptingObjectPtr*>(objects), count, forwarder->userData);
}

ScriptingObjectPtr ConstructAttribute(const osk::CustomAttribute& entry)
{
    return osk::NewCustomAttribute(entry);
}
} // namespace

ScriptingClassPtr GetClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    return osk::FindClass(image, namespaze, name);
}

ScriptingImagePtr GetCorlibImage()
{
    return osk::GetCorlibImage();
}

// A null image counts as empty, so a loop from 0 to the count with GetImageClass simply does
// nothing.
int32_t GetImageClassCount(ScriptingImagePtr image)
{
    return image != nullptr ? static_cast<int32_t>(image->classes.size()) : 0;
}

ScriptingClassPtr GetImageClass(ScriptingImagePtr image, int32_t index)
{
    if (image == nullptr || index < 0 || static_cast<size_t>(index) >= image->classes.size())
        return nullptr;
    return image->classes[static_cast<size_t>(index)];
}

ScriptingImagePtr GetClassImage(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->image : nullptr;
}

// The returned text belongs to the image record, so the caller must not free it; the class and
// namespace names are borrowed in the same way.
const char* GetClassAssemblyName(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->image != nullptr ? klass->image->name.c_str() : nullptr;
}

const char* GetClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->name : nullptr;
}

const char* GetClassNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->namespaze : nullptr;
}

ScriptingClassPtr GetParentClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->parent : nullptr;
}

ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->declaringClass : nullptr;
}

// Differs from ClassHasParent only in the last argument given to the runtime, true here and false
// there. The attribute searches use the false form. Both pointers are passed on without a null
// test in this layer.
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return osk::IsSubclassOf(klass, base, true);
}

bool ClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return osk::IsSubclassOf(klass, base, false);
}

bool IsValueType(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->valueType;
}

bool IsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->enumType;
}

bool IsInterface(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->IsInterface();
}

bool IsAbstract(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->IsAbstract();
}

bool IsGenericTypeDefinition(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->genericDefinition;
}

bool IsGenericInstance(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->genericClass != nullptr;
}

uint32_t GetClassFlags(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->flags : 0;
}

int32_t GetClassInstanceSize(ScriptingClassPtr klass)
{
    return klass != nullptr ? static_cast<int32_t>(klass->instanceSize) : 0;
}

ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr klass)
{
    // Only enums have an element class other than themselves.
    if (klass == nullptr || !klass->enumType || klass->elementClass == nullptr)
        return nullptr;
    return osk::ByVal(klass->elementClass);
}

ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int32_t rank)
{
    return osk::GetArrayClass(elementClass, rank);
}

// Takes the class of the element, not of the array. A value type is stored inline and takes its
// valueSize, while a reference takes one pointer, which is 8 bytes on a 64-bit platform whatever
// the size of the object.
int32_t GetClassArrayElementSize(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return 0;
    return static_cast<int32_t>(klass->valueType ? klass->valueSize : sizeof(void*));
}

// Takes the array class and steps to its element class first. The result is the stride that
// GetArrayElementPtr expects as elementSize.
int32_t GetArrayElementSize(ScriptingClassPtr arrayClass)
{
    if (arrayClass == nullptr || arrayClass->elementClass == nullptr)
        return 0;
    return GetClassArrayElementSize(arrayClass->elementClass);
}

bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass != nullptr && attributeClass != nullptr && HasAttribute(klass->customAttributes, attributeClass);
}

ScriptingTypePtr GetClassType(ScriptingClassPtr klass)
{
    return klass != nullptr ? osk::ByVal(klass) : nullptr;
}

ScriptingClassPtr GetClassFromType(ScriptingTypePtr type)
{
    return type != nullptr ? type->klass : nullptr;
}

// A script exception raised while the type object is made ends here and becomes null, so the
// caller cannot tell it from a null class.
ScriptingObjectPtr GetSystemTypeObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    try
    {
        return osk::GetTypeObject(klass);
    }
    catch (const osk::ScriptException&)
    {
        return nullptr;
    }
}

ScriptingClassPtr GetClassFromSystemType(ScriptingObjectPtr typeObject)
{
    return osk::GetClassFromTypeObject(typeObject.Get());
}

// Stores the bare pointer and takes no ownership: a value that was there before is overwritten,
// not freed.
void SetClassUserData(ScriptingClassPtr klass, void* data)
{
    if (klass != nullptr)
        klass->userData = data;
}

size_t GetClassUserDataOffset()
{
    return osk::GetClassUserDataOffset();
}

// Appends without clearing, so a caller can gather several classes into one vector, for example by
// calling this for each class up the parent chain.
void GetFields(ScriptingClassPtr klass, TempAllocVector<ScriptingFieldPtr>& fields)
{
    if (klass == nullptr)
        return;
    for (osk::Field* field : klass->fields)
        fields.push_back(field);
}

void GetNestedTypes(ScriptingClassPtr klass, TempAllocVector<ScriptingClassPtr>& nested)
{
    if (klass == nullptr)
        return;
    for (osk::Class* inner : klass->nestedClasses)
        nested.push_back(inner);
}

void GetMethods(ScriptingClassPtr klass, TempAllocVector<ScriptingMethodPtr>& methods)
{
    if (klass == nullptr)
        return;
    for (const osk::Method* method : klass->methods)
        methods.push_back(method);
}

// A full pass over two methods: a null cell reads as 0, returns methods[0] and becomes 1; the next
// call returns methods[1] and the cell becomes 2; the call after that returns null and leaves the
// cell at 2, so further calls keep returning null.
ScriptingMethodPtr IterateMethods(ScriptingClassPtr klass, void** iterator)
{
    if (klass == nullptr || iterator == nullptr)
        return nullptr;
    // The cell holds the index of the next method, plus one so that null means the start.
    size_t next = reinterpret_cast<uintptr_t>(*iterator);
    if (next >= klass->methods.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(static_cast<uintptr_t>(next + 1));
    return klass->methods[next];
}

// The image and the exact short name decide, so a class that merely derives from the list, or one
// with the same name in another assembly, is not taken for it.
bool IsGenericList(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->image == osk::GetCorlibImage() && strcmp(klass->name, kGenericListName) == 0;
}

bool IsGenericDictionary(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->image == osk::GetCorlibImage() &&
           strcmp(klass->name, kGenericDictionaryName) == 0;
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsGenericList(klass))
        return nullptr;
    // The item array is the first field after the object header.
    for (osk::Field* field : klass->fields)
    {
        // The static test comes along with the offset test because a static field may carry the
        // same offset number without being part of the object.
        if (!field->IsStatic() && field->offset == static_cast<int32_t>(osk::kObjectHeaderSize))
            return field;
    }
    return nullptr;
}

const char* GetMethodName(ScriptingMethodPtr method)
{
    return method != nullptr ? method->name : nullptr;
}

ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method)
{
    return method != nullptr ? method->klass : nullptr;
}

ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method)
{
    return method != nullptr ? method->returnType : nullptr;
}

int32_t GetMethodParameterCount(ScriptingMethodPtr method)
{
    return method != nullptr ? method->GetParameterCount() : 0;
}

ScriptingTypePtr GetMethodParameterType(ScriptingMethodPtr method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->GetParameterCount())
        return nullptr;
    return method->parameters[static_cast<size_t>(index)].type;
}

bool IsInstanceMethod(ScriptingMethodPtr method)
{
    return method != nullptr && !method->IsStatic();
}

bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && attributeClass != nullptr && HasAttribute(method->customAttributes, attributeClass);
}

// Without an object there is no class to dispatch on, so the method comes back unchanged.
ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    if (object == nullptr)
        return method;
    return osk::GetVirtualMethod(object->klass, method);
}

// Looks at the methods declared by klass itself and returns the first match in their stored order;
// parents are not searched. A parameterCount of -1 accepts any count, so among overloads the first
// one wins. Unlike FindMethod, it does not pass over generic definitions.
ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0 && (parameterCount == -1 || method->GetParameterCount() == parameterCount))
            return method;
    }
    return nullptr;
}

ScriptingMethodPtr GetMethodByNameOrNull(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? GetMethodByName(klass, name, -1) : nullptr;
}

ScriptingMethodPtr GetMethodFromName(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName)
{
    // Through the scripting manager's lookup, so that "TevraEngine.dll" also finds the classes of
    // the engine's module assemblies.
    return GetMethodByNameOrNull(GetClassFromName(assemblyFile, namespaze, className), methodName);
}

// Searches from the most derived class upwards, so an override or a hiding method is found before
// the parent's. Within one class the stored order decides between overloads that pass all tests. A
// parameterCount of -1 accepts any count, and a null class or name gives null.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount, int32_t flags)
{
    if (name == nullptr)
        return nullptr;
    for (ScriptingClassPtr current = klass; current != nullptr; current = current->parent)
    {
        for (const osk::Method* method : current->methods)
        {
            if (strcmp(method->name, name) != 0)
                continue;
            if (parameterCount != -1 && method->GetParameterCount() != parameterCount)
                continue;
            // An open generic method has no concrete type arguments and so cannot be called as it
            // stands; it is passed over, and the search goes on to later overloads and parents.
            if (method->genericDefinition && !method->genericInstance)
                continue;
            if (MatchesFlags(method, flags))
                return method;
        }
        // Tested after the class has been searched, so the starting class is covered even when the
        // flag is set.
        if ((flags & kFindMethodThisClassOnly) != 0)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags)
{
    for (ScriptingClassPtr current = klass; current != nullptr; current = current->parent)
    {
        // The this-class flag is added for the inner call so that FindMethod looks at one level
        // and this loop does the climbing. The caller's own flags stay unchanged, which lets the
        // test below tell whether the caller asked for a single class.
        ScriptingMethodPtr method = FindMethod(current, name, -1, flags | kFindMethodThisClassOnly);
        if (method != nullptr)
            return method;
        if ((flags & kFindMethodThisClassOnly) != 0)
            break;
    }
    return nullptr;
}

// The stop class is excluded. With C deriving from B and B from A, a search from C that stops at A
// looks at C and B only. If klass is the stop class the result is null at once, and if the stop
// class is not among the parents the walk runs to the root.
ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass; current = current->parent)
    {
        ScriptingMethodPtr method = FindMethod(current, name, -1, kFindMethodThisClassOnly);
        if (method != nullptr)
            return method;
    }
    return nullptr;
}

// Returns the first class from klass upwards that is not a generic definition. When there is none
// below stopClass, or the chain ends without meeting it, the answer is stopClass itself, which may
// be null.
ScriptingClassPtr SkipGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass; current = current->parent)
    {
        if (!current->genericDefinition)
            return current;
    }
    return stopClass;
}

// A field in a derived class hides one of the same name in a parent, because the walk starts at
// klass. Static and instance fields are both found.
ScriptingFieldPtr GetFieldByName(ScriptingClassPtr klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (ScriptingClassPtr current = klass; current != nullptr; current = current->parent)
    {
        for (osk::Field* field : current->fields)
        {
            if (strcmp(field->name, name) == 0)
                return field;
        }
    }
    return nullptr;
}

const char* GetFieldName(ScriptingFieldPtr field)
{
    return field != nullptr ? field->name : nullptr;
}

ScriptingTypePtr GetFieldType(ScriptingFieldPtr field)
{
    return field != nullptr ? field->type : nullptr;
}

ScriptingClassPtr GetFieldClass(ScriptingFieldPtr field)
{
    return field != nullptr ? field->parent : nullptr;
}

// The 0 returned for a null field cannot be told from a real offset of 0, so a caller that cares
// must test the field first.
int32_t GetFieldOffset(ScriptingFieldPtr field)
{
    return field != nullptr ? field->offset : 0;
}

uint16_t GetFieldAttributes(ScriptingFieldPtr field)
{
    return field != nullptr ? field->attributes : 0;
}

bool FieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return field != nullptr && attributeClass != nullptr && HasAttribute(field->customAttributes, attributeClass);
}

int32_t GetTypeCode(ScriptingTypePtr type)
{
    return type != nullptr ? static_cast<int32_t>(type->code) : 0;
}

bool IsTypeByRef(ScriptingTypePtr type)
{
    return type != nullptr && type->byRef;
}

// Both conditions are needed: the out attribute on a parameter passed by value does not count, and
// a by-reference parameter without it is not reported.
bool IsTypeOut(ScriptingTypePtr type)
{
    return type != nullptr && type->byRef && (type->attributes & osk::kParameterAttributeOut) != 0;
}

// Removes one array level only: an array of arrays gives the inner array class, not the innermost
// element.
ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type)
{
    if (type == nullptr || type->klass == nullptr)
        return nullptr;
    return type->klass->IsArray() ? type->klass->elementClass : type->klass;
}

char* GetTypeName(ScriptingTypePtr type)
{
    if (type == nullptr)
        return nullptr;
    std::string name = osk::GetFullName(type->klass);
    if (type->byRef)
        name += "&";
    // strdup allocates with malloc, which is why FreeRuntimeMemory releases with free; the two
    // must stay a pair. The copy is needed because the local string ends with this function.
    return strdup(name.c_str());
}

void FreeRuntimeMemory(void* memory)
{
    free(memory);
}

// RunDefaultConstructor is not called from here; a caller that wants it to run does so as a second
// step. A null result means either a null class or a script exception during allocation.
ScriptingObjectPtr NewObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    try
    {
        return osk::AllocateObject(klass);
    }
    catch (const osk::ScriptException&)
    {
        return nullptr;
    }
}

// Does nothing when the class declares no parameterless constructor of its own. An exception
// thrown by the constructor is logged and goes no further, so the caller gets no sign of it.
void RunDefaultConstructor(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    // Without the this-class flag the search would climb and could run a parent's constructor on
    // the object, leaving the derived part unconstructed. The instance flag keeps static methods
    // out.
    ScriptingMethodPtr constructor =
        FindMethod(object->klass, ".ctor", 0, kFindMethodInstanceOnly | kFindMethodThisClassOnly);
    if (constructor == nullptr)
        return;
    osk::Object* exception = nullptr;
    osk::Invoke(constructor, object.Get(), nullptr, &exception);
    if (exception != nullptr)
        TEVRA_LOG_ERROR("%s: %s\n%s", osk::GetFullName(exception->klass).c_str(),
                        osk::GetExceptionMessage(exception).c_str(), osk::GetExceptionStackTrace(exception).c_str());
}

ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object)
{
    return object != nullptr ? object->klass : nullptr;
}

void* UnboxObject(ScriptingObjectPtr boxed)
{
    return osk::Unbox(boxed.Get());
}

ScriptingStringPtr NewStringUtf8(const char* text)
{
    return NewStringUtf8WithLength(text, text != nullptr ? static_cast<int32_t>(strlen(text)) : 0);
}

// Null bytes or a negative count give a zero-length string, not null; null is kept for a script
// exception. The length is explicit, so the bytes need no terminator and may contain zeros.
ScriptingStringPtr NewStringUtf8WithLength(const char* bytes, int32_t byteCount)
{
    // The count has to be reset before the cast to size_t below, which would turn -1 into an
    // enormous length.
    if (bytes == nullptr || byteCount < 0)
        byteCount = 0;
    try
    {
        return osk::NewString(std::string_view(bytes != nullptr ? bytes : "", static_cast<size_t>(byteCount)));
    }
    catch (const osk::ScriptException&)
    {
        return nullptr;
    }
}

core::string ScriptingStringToCoreString(ScriptingStringPtr string)
{
    if (string == nullptr || string->length <= 0)
        return core::string(kMemString);
    const size_t length = static_cast<size_t>(string->length);
    // UTF-8 needs at most four bytes for a code point, so four per UTF-16 unit covers any input. A
    // string of 499 units needs 1996 bytes and stays on the stack; one of 500 needs 2000 and goes
    // to the temporary allocator.
    const size_t scratchBytes = length * 4;
    // The alloca call has to stay in this function, because its memory ends when the calling
    // function returns.
    char* scratch = scratchBytes <= kStackScratchBytes
                        ? static_cast<char*>(alloca(scratchBytes))
                        : static_cast<char*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, scratchBytes, 1));
    size_t bytes = 0;
    ConvertUTF16toUTF8(osk::StringChars(string.Get()), length, scratch, &bytes);
    // The result copies the scratch bytes and so must be built before the heap scratch is freed.
    // The explicit byte count keeps embedded zeros.
    core::string result(scratch, bytes, kMemString);
    // Repeats the test that chose the allocator: only heap scratch may be passed to the free call.
    if (scratchBytes > kStackScratchBytes)
        TEVRA_FREE(kMemTempAlloc, scratch);
    return result;
}

core::string ScriptingStringToCoreString(const ScriptingStringPtr* string)
{
    return ScriptingStringToCoreString(string != nullptr ? *string : nullptr);
}

// The element size is accepted but not used; the size follows from the element class inside the
// runtime.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int32_t, int32_t length)
{
    if (elementClass == nullptr)
        return nullptr;
    try
    {
        return osk::NewArray(elementClass, length);
    }
    catch (const osk::ScriptException&)
    {
        return nullptr;
    }
}

uint32_t GetArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? GetArrayLengthNoNullCheck(array) : 0;
}

// Reads the length directly, so the array must not be null; GetArrayLength is the variant that
// returns 0 for that.
uint32_t GetArrayLengthNoNullCheck(ScriptingArrayPtr array)
{
    return static_cast<uint32_t>(array->length);
}

void* GetArrayElementPtr(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    // The index is widened before the multiplication, so large arrays do not overflow 32 bits:
    // 300,000,000 times 8 is 2,400,000,000. Neither the array nor the index is checked, and
    // elementSize must be the array's real stride, as GetArrayElementSize gives it.
    return osk::ArrayElements<char>(array.Get()) + static_cast<ptrdiff_t>(index) * elementSize;
}

// Steps by one reference per element, so it suits only arrays of reference types; an array of
// value types needs GetArrayElementPtr with its own stride.
ScriptingObjectPtr* GetObjectArrayElementPtr(ScriptingArrayPtr array, int32_t index)
{
    return osk::ArrayElements<ScriptingObjectPtr>(array.Get()) + index;
}

void SetArrayObjectElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value)
{
    // The pointer assignment applies the barrier to the element's own slot.
    *GetObjectArrayElementPtr(array, index) = value.Get();
}

ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* receiver, void** arguments,
                                ScriptingExceptionPtr* exception, bool convertArguments, int32_t argumentCount)
{
    FAIL_IF_V(method == nullptr, nullptr, "Failed to call function because it was null");
    // The runtime reports the exception into a local; the out-parameter then receives it through
    // the barrier like every other reference handed back.
    osk::Object* raised = nullptr;
    // With convertArguments the argument array is read as object pointers and argumentCount
    // matters; in the plain form the count is not passed on. The runtime gets a place for the
    // exception only if the caller supplied one.
    osk::Object* result = convertArguments
                              ? osk::InvokeConvertArgs(method, receiver, reinterpret_cast<osk::Object**>(arguments),
                                                       argumentCount, exception != nullptr ? &raised : nullptr)
                              : osk::Invoke(method, receiver, arguments, exception != nullptr ? &raised : nullptr);
    // Written after successful calls too, so an old exception left in the caller's variable is
    // replaced by null.
    if (exception != nullptr)
        *exception = raised;
    return result;
}

// An empty record is reported as null, so callers need a single test for having no attributes.
// Otherwise the pointer leads into the class itself and is borrowed.
ScriptingCustomAttrInfoPtr GetClassCustomAttributes(ScriptingClassPtr klass)
{
    if (klass == nullptr || klass->customAttributes.entries.empty())
        return nullptr;
    return &klass->customAttributes;
}

ScriptingCustomAttrInfoPtr GetMethodCustomAttributes(ScriptingMethodPtr method)
{
    if (method == nullptr || method->customAttributes.entries.empty())
        return nullptr;
    return &method->customAttributes;
}

bool HasCustomAttribute(ScriptingCustomAttrInfoPtr info, ScriptingClassPtr attributeClass)
{
    return info != nullptr && attributeClass != nullptr && HasAttribute(*info, attributeClass);
}

// The first matching entry in stored order wins, with subclasses of attributeClass counting as
// matches. Nothing is cached here, so a repeated request goes through construction again;
// HasCustomAttribute answers the yes-or-no question without it.
ScriptingObjectPtr GetCustomAttribute(ScriptingCustomAttrInfoPtr info, ScriptingClassPtr attributeClass)
{
    if (info == nullptr || attributeClass == nullptr)
        return nullptr;
    for (const osk::CustomAttribute& entry : info->entries)
    {
        if (osk::IsSubclassOf(entry.klass, attributeClass, false))
            return ConstructAttribute(entry);
    }
    return nullptr;
}

// A null record gives an empty array and not null, so the caller can loop over the result
// directly.
ScriptingArrayPtr ConstructCustomAttributes(ScriptingCustomAttrInfoPtr info)
{
    const size_t count = info != nullptr ? info->entries.size() : 0;
    ScriptingArrayPtr attributes = osk::NewArray(osk::Corlib().attribute, static_cast<int64_t>(count));
    for (size_t i = 0; i < count; ++i)
        SetArrayObjectElement(attributes, static_cast<int32_t>(i), ConstructAttribute(info->entries[i]));
    return attributes;
}

void FreeCustomAttributes(ScriptingCustomAttrInfoPtr)
{
    // Attribute records belong to the class metadata, which lives as long as the process.
}

ScriptingDomainPtr GetDomain()
{
    return osk::GetRootDomain();
}

ScriptingThreadPtr AttachThread(ScriptingDomainPtr domain)
{
    return osk::AttachCurrentThread(domain);
}

bool IsThreadAttached()
{
    return osk::CurrentThread() != nullptr;
}

void GCCollect()
{
    osk::Collect();
}

bool GCIsIncremental()
{
    return osk::IsIncremental();
}

bool GCCollectALittle()
{
    return osk::CollectALittle();
}

int64_t GCGetMaxTimeSlice()
{
    return osk::GetMaxTimeSlice();
}

void GCSetMaxTimeSlice(int64_t nanoseconds)
{
    osk::SetMaxTimeSlice(nanoseconds);
}

// Returns false when the collector is not incremental or a step reports no more work, and true
// when the budget runs out first. A budget of zero or less runs no step and returns true on an
// incremental collector.
bool CollectIncremental(int64_t budgetNanoseconds)
{
    if (!GCIsIncremental())
        return false;
    // The time slice is a setting of the collector as a whole, so it is saved here and put back on
    // both ways out of the loop.
    const int64_t savedSlice = GCGetMaxTimeSlice();
    while (budgetNanoseconds > 0)
    {
        const double start = GetTimeSinceStartup();
        // Each step may use only what is left. From 3,000,000 ns, a step of 2 ms leaves 1,000,000
        // as the next slice; if that step takes 1.5 ms, the budget falls to -500,000 and the loop
        // ends.
        GCSetMaxTimeSlice(budgetNanoseconds);
        if (!GCCollectALittle())
        {
            GCSetMaxTimeSlice(savedSlice);
            return false;
        }
        // The clock counts in seconds, hence the factor of 1e9. The measured time is subtracted,
        // not the slice granted, so a step that overruns is charged in full.
        budgetNanoseconds -= static_cast<int64_t>((GetTimeSinceStartup() - start) * 1e9);
    }
    GCSetMaxTimeSlice(savedSlice);
    return true;
}

osk::LivenessState* LivenessBegin(ScriptingClassPtr filter, int32_t capacity,
                                  void (*registerObjects)(ScriptingObjectPtr* objects, int32_t count, void* userData),
                                  void* userData, void (*stopWorld)(), void (*startWorld)())
{
    // The forwarder is on the heap because the runtime holds its address as user data after this
    // function returns. It carries the caller's callback and user data, which
    // ForwardLivenessObjects reads for each batch.
    LivenessForwarder* forwarder = TEVRA_NEW(LivenessForwarder, kMemScripting)();
    forwarder->registerObjects = registerObjects;
    forwarder->userData = userData;
    return osk::LivenessBegin(filter, capacity, registerObjects != nullptr ? &ForwardLivenessObjects : nullptr,
                              forwarder, stopWorld, startWorld);
}

void LivenessFromRoot(ScriptingObjectPtr root, osk::LivenessState* state)
{
    osk::LivenessFromRoot(root.Get(), state);
}

void LivenessFromStatics(osk::LivenessState* state)
{
    osk::LivenessFromStatics(state);
}

void LivenessEnd(osk::LivenessState* state)
{
    // The user data is fetched before the state is ended, because the state is not to be used
    // afterwards. The forwarder is deleted last, so it outlives any batch delivered while the walk
    // finishes.
    LivenessForwarder* forwarder = static_cast<LivenessForwarder*>(osk::GetLivenessUserData(state));
    osk::LivenessEnd(state);
    if (forwarder != nullptr)
        TEVRA_DELETE(forwarder, kMemScripting);
}

void RegisterInternalCall(const char* name, const void* function, osk::InternalCallType type)
{
    // Registration can happen before any observer list exists; the test skips the loop in that
    // case.
    if (s_Observers.IsCreated())
    {
        for (InternalCallObserver observer : *s_Observers)
            observer(name, function);
    }
    osk::RegisterInternalCall(name, function, type);
}

// An observer hears only of registrations made after it was added, as earlier ones are not
// replayed. Adding the same function twice makes it run twice per registration.
void AddInternalCallObserver(InternalCallObserver observer)
{
    s_Observers->push_back(observer);
}
} // namespace Scripting
