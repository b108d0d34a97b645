#pragma once
// The scripting API layer: every engine call into the scripting runtime goes through these free
// functions. Most forward one call; the layer adds null handling, the write barrier for the
// references it stores, the string conversion, the method-search rules and the internal-call
// observers. Lookups return null and tests return false; the callers decide what that means.
#include <cstdint>
#include <vector>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace osk
{
struct LivenessState;
}

namespace Scripting
{
// Generic collection names tested by IsGenericList and IsGenericDictionary.
inline constexpr const char* kGenericListName = "List`1";
inline constexpr const char* kGenericDictionaryName = "Dictionary`2";

// The vectors that GetFields, GetNestedTypes and GetMethods fill: scratch of the caller.
template <class T>
using TempAllocVector = std::vector<T, stl_allocator<T, kMemTempAllocId>>;

// Flags of FindMethod and FindMethodInHierarchy.
enum FindMethodFlags : int32_t
{
    kFindMethodInstanceOnly = 1,
    kFindMethodStaticOnly = 2,
    kFindMethodParameterless = 4,
    kFindMethodThisClassOnly = 8,
};

// Classes and images.
ScriptingClassPtr GetClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name);
ScriptingImagePtr GetCorlibImage();
int32_t GetImageClassCount(ScriptingImagePtr image);
ScriptingClassPtr GetImageClass(ScriptingImagePtr image, int32_t index);
ScriptingImagePtr GetClassImage(ScriptingClassPtr klass);
const char* GetClassAssemblyName(ScriptingClassPtr klass);
const char* GetClassName(ScriptingClassPtr klass);
const char* GetClassNamespace(ScriptingClassPtr klass);
ScriptingClassPtr GetParentClass(ScriptingClassPtr klass);
ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass);
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base);
bool IsValueType(ScriptingClassPtr klass);
bool IsEnum(ScriptingClassPtr klass);
bool IsInterface(ScriptingClassPtr klass);
bool IsAbstract(ScriptingClassPtr klass);
bool IsGenericTypeDefinition(ScriptingClassPtr klass);
bool IsGenericInstance(ScriptingClassPtr klass);
uint32_t GetClassFlags(ScriptingClassPtr klass);
int32_t GetClassInstanceSize(ScriptingClassPtr klass);
ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr klass);
ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int32_t rank);
int32_t GetClassArrayElementSize(ScriptingClassPtr klass);
int32_t GetArrayElementSize(ScriptingClassPtr arrayClass);
bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
ScriptingTypePtr GetClassType(ScriptingClassPtr klass);
ScriptingClassPtr GetClassFromType(ScriptingTypePtr type);
ScriptingObjectPtr GetSystemTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr GetClassFromSystemType(ScriptingObjectPtr typeObject);
void SetClassUserData(ScriptingClassPtr klass, void* data);
// The byte offset of the class user-data word, read once at start-up.
size_t GetClassUserDataOffset();
// Append the class's own fields / nested classes / methods (not its parents').
void GetFields(ScriptingClassPtr klass, TempAllocVector<ScriptingFieldPtr>& fields);
void GetNestedTypes(ScriptingClassPtr klass, TempAllocVector<ScriptingClassPtr>& nested);
void GetMethods(ScriptingClassPtr klass, TempAllocVector<ScriptingMethodPtr>& methods);
// The next method after the iterator cell (which starts null); null at the end.
ScriptingMethodPtr IterateMethods(ScriptingClassPtr klass, void** iterator);
bool IsGenericList(ScriptingClassPtr klass);
bool IsGenericDictionary(ScriptingClassPtr klass);
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);

// Methods, fields and types.
const char* GetMethodName(ScriptingMethodPtr method);
ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method);
ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method);
int32_t GetMethodParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr GetMethodParameterType(ScriptingMethodPtr method, int32_t index);
bool IsInstanceMethod(ScriptingMethodPtr method);
bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount);
ScriptingMethodPtr GetMethodByNameOrNull(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr GetMethodFromName(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName);
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount, int32_t flags);
ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags);
ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr SkipGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingFieldPtr GetFieldByName(ScriptingClassPtr klass, const char* name);
const char* GetFieldName(ScriptingFieldPtr field);
ScriptingTypePtr GetFieldType(ScriptingFieldPtr field);
ScriptingClassPtr GetFieldClass(ScriptingFieldPtr field);
int32_t GetFieldOffset(ScriptingFieldPtr field);
uint16_t GetFieldAttributes(ScriptingFieldPtr field);
bool FieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int32_t GetTypeCode(ScriptingTypePtr type);
bool IsTypeByRef(ScriptingTypePtr type);
bool IsTypeOut(ScriptingTypePtr type);
ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type);
// The type's full name; the caller frees it with FreeRuntimeMemory.
char* GetTypeName(ScriptingTypePtr type);
void FreeRuntimeMemory(void* memory);

// Objects, strings and arrays.
ScriptingObjectPtr NewObject(ScriptingClassPtr klass);
void RunDefaultConstructor(ScriptingObjectPtr object);
ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object);
void* UnboxObject(ScriptingObjectPtr boxed);
ScriptingStringPtr NewStringUtf8(const char* text);
ScriptingStringPtr NewStringUtf8WithLength(const char* bytes, int32_t byteCount);
core::string ScriptingStringToCoreString(ScriptingStringPtr string);
core::string ScriptingStringToCoreString(const ScriptingStringPtr* string);
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
uint32_t GetArrayLength(ScriptingArrayPtr array);
uint32_t GetArrayLengthNoNullCheck(ScriptingArrayPtr array);
void* GetArrayElementPtr(ScriptingArrayPtr array, int32_t index, int32_t elementSize);
ScriptingObjectPtr* GetObjectArrayElementPtr(ScriptingArrayPtr array, int32_t index);
void SetArrayObjectElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value);

// The runtime call: the method on the receiver with one pointer per argument. An escaped
// exception goes to *exception and the result is null. convertArguments passes the arguments as
// objects (boxed values) and their count. A null method is refused with an error entry.
ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* receiver, void** arguments,
                                ScriptingExceptionPtr* exception, bool convertArguments = false,
                                int32_t argumentCount = 0);

// Custom attributes.
ScriptingCustomAttrInfoPtr GetClassCustomAttributes(ScriptingClassPtr klass);
ScriptingCustomAttrInfoPtr GetMethodCustomAttributes(ScriptingMethodPtr method);
bool HasCustomAttribute(ScriptingCustomAttrInfoPtr info, ScriptingClassPtr attributeClass);
ScriptingObjectPtr GetCustomAttribute(ScriptingCustomAttrInfoPtr info, ScriptingClassPtr attributeClass);
ScriptingArrayPtr ConstructCustomAttributes(ScriptingCustomAttrInfoPtr info);
void FreeCustomAttributes(ScriptingCustomAttrInfoPtr info);

// Threads and collection.
ScriptingDomainPtr GetDomain();
ScriptingThreadPtr AttachThread(ScriptingDomainPtr domain);
bool IsThreadAttached();
void GCCollect();
bool GCIsIncremental();
bool GCCollectALittle();
int64_t GCGetMaxTimeSlice();
void GCSetMaxTimeSlice(int64_t nanoseconds);
// Incremental steps until the budget (nanoseconds) is spent; true when work is left over.
bool CollectIncremental(int64_t budgetNanoseconds);
osk::LivenessState* LivenessBegin(ScriptingClassPtr filter, int32_t capacity,
                                  void (*registerObjects)(ScriptingObjectPtr* objects, int32_t count, void* userData),
                                  void* userData, void (*stopWorld)(), void (*startWorld)());
void LivenessFromRoot(ScriptingObjectPtr root, osk::LivenessState* state);
void LivenessFromStatics(osk::LivenessState* state);
void LivenessEnd(osk::LivenessState* state);

// Internal calls: the observers see every registration first, then the runtime table gets it.
// A body is registered with its function type, which the script side's declaration must equal.
typedef void (*InternalCallObserver)(const char* name, const void* function);
void RegisterInternalCall(const char* name, const void* function, osk::InternalCallType type);
template <class Function>
inline void RegisterInternalCall(const char* name, Function* function)
{
    static_assert(std::is_function_v<Function>, "register the body itself, with its own type");
    RegisterInternalCall(name, reinterpret_cast<const void*>(function), osk::InternalCallTypeOf<Function>());
}
void AddInternalCallObserver(InternalCallObserver observer);
} // namespace Scripting
