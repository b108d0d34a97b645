#pragma once
// The metadata records of the runtime: images (assemblies), classes, fields, methods, types and
// custom attributes. They are built once by each image's definition function (ClassRegistry.h)
// and live until the process ends; the collector never sees them, so they hold script objects
// only through handles.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
struct Method;

// Element-type codes of the metadata.
enum TypeCode : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePtr = 0x0f,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
};

// Class flags (type attributes of the metadata).
enum TypeAttributes : uint32_t
{
    kTypeAttributePublic = 0x1,
    kTypeAttributeNestedPublic = 0x2,
    kTypeAttributeInterface = 0x20,
    kTypeAttributeAbstract = 0x80,
    kTypeAttributeSealed = 0x100,
    kTypeAttributeSerializable = 0x2000,
};

enum FieldAttributes : uint16_t
{
    kFieldAttributePrivate = 0x1,
    kFieldAttributePublic = 0x6,
    kFieldAttributeStatic = 0x10,
    kFieldAttributeInitOnly = 0x20,
    kFieldAttributeLiteral = 0x40,
    kFieldAttributeNotSerialized = 0x80,
};

enum MethodAttributes : uint16_t
{
    kMethodAttributePrivate = 0x1,
    kMethodAttributePublic = 0x6,
    kMethodAttributeStatic = 0x10,
    kMethodAttributeVirtual = 0x40,
    kMethodAttributeAbstract = 0x400,
};

// Parameter attribute bit that marks an out parameter.
inline constexpr uint16_t kParameterAttributeOut = 0x2;

// A type as fields, parameters and results name it: a class, passed by value or by reference.
struct Type
{
    Class* klass = nullptr;
    TypeCode code = kTypeClass;
    bool byRef = false;
    uint16_t attributes = 0; // parameter attributes: kParameterAttributeOut
};

// One custom attribute on a class, method or field: its class, and what fills a new instance.
struct CustomAttribute
{
    Class* klass = nullptr;
    void (*initialize)(Object* attribute) = nullptr;
};

struct CustomAttributeInfo
{
    std::vector<CustomAttribute> entries;
};

struct Field
{
    const char* name = "";
    const Type* type = nullptr;
    Class* parent = nullptr;
    int32_t offset = 0;            // from the object start, header included; 0 for statics
    void* staticAddress = nullptr; // statics: where the value lives (scanned as a root)
    uint16_t attributes = 0;
    CustomAttributeInfo customAttributes;
    bool IsStatic() const { return (attributes & kFieldAttributeStatic) != 0; }
};

struct Parameter
{
    const char* name = "";
    const Type* type = nullptr;
};

// Runs a method: the receiver (an object, or a value type's data), and one pointer per
// argument: the object itself for references, the address of the value otherwise. The result
// is an object, boxed for value types, null for void.
typedef Object* (*InvokerFunction)(const Method* method, void* self, void** args);

struct Method
{
    const char* name = "";
    Class* klass = nullptr;
    const Type* returnType = nullptr;
    std::vector<Parameter> parameters;
    uint16_t flags = kMethodAttributePublic;
    int32_t slot = -1; // virtual slot, or the index within its interface
    InvokerFunction invoker = nullptr;
    void* code = nullptr; // the compiled function, for delegates and reflection
    bool genericDefinition = false;
    bool genericInstance = false;
    CustomAttributeInfo customAttributes;

    bool IsStatic() const { return (flags & kMethodAttributeStatic) != 0; }
    bool IsVirtual() const { return (flags & kMethodAttributeVirtual) != 0; }
    int32_t GetParameterCount() const { return static_cast<int32_t>(parameters.size()); }
};

// Where a class's interface methods start in its virtual table.
struct InterfaceOffset
{
    Class* interfaceClass;
    int32_t offset;
};

struct Class
{
    Image* image = nullptr;
    const char* namespaze = "";
    const char* name = "";
    Class* parent = nullptr;
    Class* declaringClass = nullptr;
    std::vector<Class*> interfaces;
    std::vector<Class*> nestedClasses;
    std::vector<Field*> fields;
    std::vector<Method*> methods;
    std::vector<const Method*> vtable;
    std::vector<InterfaceOffset> interfaceOffsets;
    CustomAttributeInfo customAttributes;

    uint32_t flags = kTypeAttributePublic;
    uint32_t instanceSize = kObjectHeaderSize; // bytes of an instance, header included
    uint32_t valueSize = 0;                    // value types: bytes of the value data
    bool valueType = false;
    bool enumType = false;
    bool pointerFree = false; // instances hold no references: allocated without scanning
    bool genericDefinition = false;
    // Definitions: builds a constructed instance for type arguments (ClassBuilder::GenericInstanceOf);
    // null when the definition cannot be constructed at run time.
    Class* (*instanceDefinition)(Class* definition, const std::vector<Class*>& arguments) = nullptr;
    Class* genericClass = nullptr; // constructed instances: their definition
    std::vector<Class*> genericArguments;
    Class* elementClass = nullptr; // arrays: the element class; enums: the underlying class
    int32_t rank = 0;              // arrays: 1 for one-dimensional
    uint32_t elementSize = 0;      // size of one element in an array of this class
    TypeCode typeCode = kTypeClass;

    Type byvalType;
    Type byrefType;
    Type outType;

    // Compiled-code support: the static constructor and its state (0 not run, 1 running, 2 done).
    void (*classConstructor)() = nullptr;
    std::atomic<int> constructorState{0};
    std::atomic<uint64_t> constructorThread{0};
    std::recursive_mutex constructorMutex;
    // The finalizer of instances, run on the finalizer thread; null for none.
    void (*finalizer)(Object* object) = nullptr;

    // One pointer-sized word that the host keeps per class (GetClassUserDataOffset).
    void* userData = nullptr;

    // The reflection type object, held by a strong handle once created.
    std::atomic<uint32_t> typeObjectHandle{0};
    // Array classes of this element class, by rank.
    std::mutex arrayClassMutex;
    std::map<int32_t, Class*> arrayClasses;

    bool IsInterface() const { return (flags & kTypeAttributeInterface) != 0; }
    bool IsAbstract() const { return (flags & kTypeAttributeAbstract) != 0; }
    bool IsArray() const { return rank > 0; }
};

struct Image
{
    std::string name;         // the assembly's file name, "mscorlib.dll"
    std::string assemblyName; // without the extension
    std::vector<Class*> classes;
    bool defined = false;
    bool loaded = false;
};
} // namespace osk
