/*
 * Holds the process-wide store of script images and classes, builds images on demand from
 * registered parts, and answers lookups on the result. ImageRegistration queues parts;
 * DefineImages or RequireImage later takes an image's parts off the queue and runs them, the class
 * library first, and the parts describe their classes through ClassBuilder. Done fills a class's
 * type descriptors and lays out the virtual table that GetVirtualMethod reads, so a parent must be
 * done before its children. The queue and the ownership lists share one recursive mutex, because
 * definitions call back into the registry while it is held.
 */
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <unistd.h>
#include <sys/syscall.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"

namespace osk
{
namespace
{
// One queued part of an image; several entries may carry the same file name and are then run
// together. The name pointer is kept as given, so the text must outlive the entry.
struct PendingImage
{
    const char* fileName;
    ImageDefinition definition;
    int order;
};

// Owns its objects through unique_ptr, so the raw pointers handed out stay valid while the vectors
// grow.
struct Registry
{
    std::recursive_mutex mutex;
    std::vector<PendingImage> pending;
    std::vector<std::unique_ptr<Image>> images;
    std::vector<std::unique_ptr<Class>> classes;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Method>> methods;
    std::vector<std::unique_ptr<std::string>> names;
    // Keyed by the definition and its arguments in order: the same arguments in another order make
    // another instance.
    std::map<std::pair<Class*, std::vector<Class*>>, Class*> genericInstances;
};

// Built on first use: images register from static initialisers in any order.
Registry& GetRegistry()
{
    // Never deleted, so classes and names stay usable while static destructors run.
    static Registry* registry = new Registry();
    return *registry;
}

// Takes no lock: the caller must hold the registry mutex. Each string is its own heap object, so
// the returned pointer survives growth of the vector.
const char* KeepName(const std::string& text)
{
    Registry& registry = GetRegistry();
    registry.names.push_back(std::make_unique<std::string>(text));
    return registry.names.back()->c_str();
}

// Compares name, parameter classes and by-reference marks, but not the return type. The
// descriptors from ByRef and Out both have byRef set, so a ref and an out parameter of one class
// count as the same.
bool SameSignature(const Method* a, const Method* b)
{
    if (strcmp(a->name, b->name) != 0 || a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
    {
        if (a->parameters[i].type->klass != b->parameters[i].type->klass ||
            a->parameters[i].type->byRef != b->parameters[i].type->byRef)
            return false;
    }
    return true;
}

// Searches from the class up through its parents. A virtual match is read back through the class's
// own table, so the table must already hold the class's virtual methods. Null when nothing
// matches.
const Method* FindImplementation(const Class* klass, const Method* interfaceMethod)
{
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (!method->IsStatic() && SameSignature(method, interfaceMethod))
                return method->IsVirtual() && method->slot >= 0 ? klass->vtable[method->slot] : method;
        }
    }
    return nullptr;
}

// Collects depth first, each interface once. If A extends B and C, and B extends C, the list
// becomes A, B, C; without the duplicate check C would get two runs of slots.
void AddInterfaces(Class* klass, Class* interfaceClass, std::vector<Class*>& all)
{
    for (Class* known : all)
    {
        if (known == interfaceClass)
            return;
    }
    all.push_back(interfaceClass);
    for (Class* parent : interfaceClass->interfaces)
        AddInterfaces(klass, parent, all);
}

// The table starts as a copy of the parent's, so a slot number means the same method in the parent
// and in the classes below it. Later changes to the parent's table do not reach the copy. An
// interface only numbers its instance methods from 0; those numbers are positions within a run,
// not in a whole table.
void LayOutVirtualTable(Class* klass)
{
    if (klass->parent != nullptr)
        klass->vtable = klass->parent->vtable;
    if (klass->IsInterface())
    {
        int32_t index = 0;
        for (Method* method : klass->methods)
        {
            if (!method->IsStatic())
                method->slot = index++;
        }
        return;
    }
    for (Method* method : klass->methods)
    {
        if (!method->IsVirtual())
            continue;
        // Clears a slot left from an earlier layout, since Done can lay out an extended class
        // again; the test after the search relies on -1 meaning not found.
        method->slot = -1;
        for (size_t slot = 0; slot < klass->vtable.size(); ++slot)
        {
            // Inherited interface runs can hold null where a method had no implementation, and
            // SameSignature would dereference it.
            if (klass->vtable[slot] != nullptr && SameSignature(klass->vtable[slot], method))
            {
                // The override takes every slot of the method it replaces: the interface runs
                // inherited from the parent hold it too.
                const Method* overridden = klass->vtable[slot];
                method->slot = static_cast<int32_t>(slot);
                for (const Method*& entry : klass->vtable)
                {
                    if (entry == overridden)
                        entry = method;
                }
                break;
            }
        }
        if (method->slot < 0)
        {
            method->slot = static_cast<int32_t>(klass->vtable.size());
            klass->vtable.push_back(method);
        }
    }
    // Each implemented interface (with the interfaces it extends) gets a run of slots holding
    // the implementations of its methods in the interface's order.
    std::vector<Class*> interfaces;
    for (Class* interfaceClass : klass->interfaces)
        AddInterfaces(klass, interfaceClass, interfaces);
    for (Class* interfaceClass : interfaces)
    {
        // The offset is the table size before the run is added. With 4 entries and an interface of
        // two instance methods, the offset is 4 and the methods land in slots 4 and 5. An
        // unimplemented method still takes its place as null, or later methods would shift.
        klass->interfaceOffsets.push_back({interfaceClass, static_cast<int32_t>(klass->vtable.size())});
        for (const Method* method : interfaceClass->methods)
        {
            if (!method->IsStatic())
                klass->vtable.push_back(FindImplementation(klass, method));
        }
    }
}

// Kernel thread ids are positive, which leaves 0 free to mean that no thread is running a
// constructor.
uint64_t CurrentThreadId()
{
    return static_cast<uint64_t>(syscall(SYS_gettid));
}

// Copies the type code into all three descriptors, so the code must be final by the time this
// runs.
void InitializeTypes(Class* klass)
{
    klass->byvalType.klass = klass;
    klass->byrefType.klass = klass;
    klass->outType.klass = klass;
    klass->byrefType.byRef = true;
    klass->outType.byRef = true;
    klass->outType.attributes = kParameterAttributeOut;
    klass->byvalType.code = klass->byrefType.code = klass->outType.code = klass->typeCode;
}
} // namespace

// Only queues the part; the definition runs when DefineImages or RequireImage reaches its image.
ImageRegistration::ImageRegistration(const char* fileName, ImageDefinition definition, int order)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    registry.pending.push_back({fileName, definition, order});
}

namespace
{
// Runs the registered parts of one image, taking them out of the pending list first: a part
// that requires its own image finds it (partly defined) instead of defining it again. Parts run
// by their order, ties in registration order (static initialisers of different files run in no
// set order, so parts that depend on each other must differ in order).
void DefineImageLocked(Registry& registry, const std::string& fileName)
{
    std::vector<PendingImage> parts;
    std::vector<PendingImage> others;
    for (const PendingImage& entry : registry.pending)
        (fileName == entry.fileName ? parts : others).push_back(entry);
    registry.pending.swap(others);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PendingImage& a, const PendingImage& b) { return a.order < b.order; });
    auto image = std::make_unique<Image>();
    image->name = fileName;
    const size_t dot = image->name.rfind('.');
    // Cuts at the last dot: "A.B.dll" gives "A.B", and a name without a dot is kept whole.
    image->assemblyName = dot == std::string::npos ? image->name : image->name.substr(0, dot);
    Image* defined = image.get();
    // Listed before the parts run, so that FindImage answers with this image during its own
    // definition. The raw pointer above is needed because the unique_ptr is moved from here.
    registry.images.push_back(std::move(image));
    for (const PendingImage& part : parts)
        part.definition(*defined);
    defined->defined = true;
}

void QueueCorlibLocked(Registry& registry)
{
    // The class library first: every other image builds on it. It is called directly (not
    // registered) so that linking the runtime always brings it in.
    if (FindImage(kCorlibImageName) != nullptr)
        return;
    // Recognised by its function, not by file name: other parts may be queued for the same image
    // without this one.
    const bool queued = std::any_of(registry.pending.begin(), registry.pending.end(),
                                    [](const PendingImage& entry) { return entry.definition == &DefineCorlibImage; });
    // At the front, so DefineImages takes this image first, and the stable sort keeps this part
    // ahead of the image's other parts of order 0.
    if (!queued)
        registry.pending.insert(registry.pending.begin(), PendingImage{kCorlibImageName, &DefineCorlibImage, 0});
}

// Every other image's classes derive from the class library's: it is defined before any of them.
void DefineCorlibLocked(Registry& registry)
{
    // Also true while the class library is still being defined, which stops a nested request from
    // starting it again.
    if (FindImage(kCorlibImageName) != nullptr)
        return;
    QueueCorlibLocked(registry);
    DefineImageLocked(registry, kCorlibImageName);
}
} // namespace

void DefineImages()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    QueueCorlibLocked(registry);
    // Images in the order their first part registered, unless a definition required another
    // image earlier.
    while (!registry.pending.empty())
    {
        // The front is read anew on each round, because a definition may call RequireImage or
        // DefineImages and shorten the queue.
        const std::string fileName = registry.pending.front().fileName;
        if (FindImage(fileName.c_str()) == nullptr)
        {
            DefineImageLocked(registry, fileName);
            continue;
        }
        // Parts registered for an image already defined are not run.
        std::erase_if(registry.pending, [&](const PendingImage& entry) { return fileName == entry.fileName; });
    }
}

// Defines just the requested image, after the class library, and returns null for a name nobody
// registered. When two images require each other, the inner request gets the outer image partly
// defined, so a class sought there may not exist yet.
Image* RequireImage(const char* fileName)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (Image* image = FindImage(fileName))
        return image;
    DefineCorlibLocked(registry);
    // The name may be the class library itself, or an image that its definition required.
    if (Image* image = FindImage(fileName))
        return image;
    const bool registered =
        std::any_of(registry.pending.begin(), registry.pending.end(),
                    [&](const PendingImage& entry) { return std::strcmp(fileName, entry.fileName) == 0; });
    if (!registered)
        return nullptr;
    DefineImageLocked(registry, fileName);
    return FindImage(fileName);
}

// Matches the exact file name, extension included. The name must not be null. An image whose parts
// are still running is found too; its defined flag tells the difference.
Image* FindImage(const char* fileName)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    for (const auto& image : registry.images)
    {
        if (image->name == fileName)
            return image.get();
    }
    return nullptr;
}

// Returns a copy of the list, in the order the definitions began, so the caller can walk it
// without the lock.
std::vector<Image*> GetDefinedImages()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    std::vector<Image*> images;
    for (const auto& image : registry.images)
        images.push_back(image.get());
    return images;
}

// Finds top-level classes only; a nested class is reached through its outer class's nestedClasses.
// Any null argument gives null.
Class* FindClass(const Image* image, const char* namespaze, const char* name)
{
    if (image == nullptr || namespaze == nullptr || name == nullptr)
        return nullptr;
    for (Class* klass : image->classes)
    {
        if (klass->declaringClass == nullptr && strcmp(klass->name, name) == 0 &&
            strcmp(klass->namespaze, namespaze) == 0)
            return klass;
    }
    return nullptr;
}

// A class Inner nested in N.Outer gives "N.Outer/Inner", its own namespace being ignored; an
// instance of N.Pair gives "N.Pair[System.Int32,System.String]". A null class gives an empty
// string.
std::string GetFullName(const Class* klass)
{
    if (klass == nullptr)
        return std::string();
    std::string name;
    if (klass->declaringClass != nullptr)
        name = GetFullName(klass->declaringClass) + "/";
    else if (klass->namespaze[0] != '\0')
        name = std::string(klass->namespaze) + ".";
    name += klass->name;
    if (!klass->genericArguments.empty())
    {
        name += "[";
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
            name += (i == 0 ? "" : ",") + GetFullName(klass->genericArguments[i]);
        name += "]";
    }
    return name;
}

// The descriptor lives inside the class, so its address can be used in a field or signature before
// the class is done; its contents are filled in by Done.
const Type* ByVal(Class* klass)
{
    return &klass->byvalType;
}
const Type* ByRef(Class* klass)
{
    return &klass->byrefType;
}
const Type* Out(Class* klass)
{
    return &klass->outType;
}

// A class counts as a subclass of itself. With interfaces, each level's list is searched
// recursively, so an interface reached through another interface or through a parent is found as
// well.
bool IsSubclassOf(const Class* klass, const Class* base, bool withInterfaces)
{
    if (klass == nullptr || base == nullptr)
        return false;
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        if (current == base)
            return true;
        if (withInterfaces && base->IsInterface())
        {
            for (const Class* interfaceClass : current->interfaces)
            {
                if (IsSubclassOf(interfaceClass, base, true))
                    return true;
            }
        }
    }
    return false;
}

// Array classes are made on first request and cached per rank on the element class. They are not
// added to the image's class list, so FindClass does not see them. A rank outside 1 to 32 gives
// null.
Class* GetArrayClass(Class* elementClass, int32_t rank)
{
    if (elementClass == nullptr || rank < 1 || rank > 32)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(elementClass->arrayClassMutex);
        auto found = elementClass->arrayClasses.find(rank);
        if (found != elementClass->arrayClasses.end())
            return found->second;
    }
    std::string name = elementClass->name;
    // Rank 1 gives "Int32[]"; rank 3 has two commas, "Int32[,,]".
    name += rank == 1 ? "[]" : "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]";
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> registryLock(registry.mutex);
    registry.classes.push_back(std::make_unique<Class>());
    Class* klass = registry.classes.back().get();
    klass->image = elementClass->image;
    klass->namespaze = elementClass->namespaze;
    klass->name = KeepName(name);
    klass->parent = Corlib().array;
    klass->elementClass = elementClass;
    klass->rank = rank;
    klass->typeCode = rank == 1 ? kTypeSZArray : kTypeArray;
    klass->flags = kTypeAttributePublic | kTypeAttributeSealed | kTypeAttributeSerializable;
    klass->instanceSize = static_cast<uint32_t>(kArrayElementsOffset);
    // An array of references is not pointer-free even if its element class is, since the elements
    // are themselves pointers.
    klass->pointerFree = elementClass->valueType && elementClass->pointerFree;
    klass->elementSize = 8;
    if (klass->parent != nullptr)
        klass->vtable = klass->parent->vtable;
    InitializeTypes(klass);
    // Two threads can both miss in the first lookup and each build a class. emplace keeps the
    // entry already there and both callers get that one, so array classes can be compared by
    // pointer.
    std::lock_guard<std::mutex> lock(elementClass->arrayClassMutex);
    auto inserted = elementClass->arrayClasses.emplace(rank, klass);
    return inserted.first->second;
}

// Returns the same class for the same definition and arguments. Whatever the callback returns is
// remembered, null included.
Class* GetGenericInstance(Class* definition, const std::vector<Class*>& arguments, GenericInstanceDefinition define)
{
    if (definition == nullptr || define == nullptr)
        return nullptr;
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    auto key = std::make_pair(definition, arguments);
    auto found = registry.genericInstances.find(key);
    if (found != registry.genericInstances.end())
        return found->second;
    Class* instance = define(definition, arguments);
    // The entry exists only once the callback has returned, so the callback must not request the
    // same instance itself.
    registry.genericInstances.emplace(key, instance);
    return instance;
}

// Picks the method to run for an object's class. Static and non-virtual class methods come back
// unchanged; an interface method gives null when the class does not implement it.
const Method* GetVirtualMethod(const Class* objectClass, const Method* method)
{
    if (objectClass == nullptr || method == nullptr || method->IsStatic())
        return method;
    const Class* declaring = method->klass;
    if (declaring->IsInterface())
    {
        for (const Class* current = objectClass; current != nullptr; current = current->parent)
        {
            for (const InterfaceOffset& entry : current->interfaceOffsets)
            {
                if (entry.interfaceClass == declaring)
                {
                    // The offset may come from a parent's list but is applied to the object's own
                    // table, where overrides have replaced the copied entries. Offset 4 plus
                    // interface slot 1 reads slot 5.
                    const size_t slot = static_cast<size_t>(entry.offset + method->slot);
                    return slot < objectClass->vtable.size() && objectClass->vtable[slot] != nullptr
                               ? objectClass->vtable[slot]
                               : nullptr;
                }
            }
        }
        return nullptr;
    }
    if (!method->IsVirtual() || method->slot < 0 || static_cast<size_t>(method->slot) >= objectClass->vtable.size())
        return method;
    return objectClass->vtable[method->slot];
}

// Runs the static constructor at most once. Other threads block on the class's mutex until it
// ends, then see state 2 and return.
void RunClassConstructor(Class* klass)
{
    if (klass == nullptr || klass->classConstructor == nullptr || klass->constructorState.load() == 2)
        return;
    const uint64_t self = CurrentThreadId();
    // The thread running the constructor sees the class as it is (a constructor that reaches
    // its own class must not wait for itself).
    if (klass->constructorThread.load() == self)
        return;
    std::lock_guard<std::recursive_mutex> lock(klass->constructorMutex);
    if (klass->constructorState.load() == 2)
        return;
    klass->constructorThread.store(self);
    klass->constructorState.store(1);
    // Done in a destructor so that leaving by an exception also marks the class finished; the
    // constructor is not tried again.
    struct Finish
    {
        Class* klass;
        ~Finish()
        {
            klass->constructorState.store(2);
            klass->constructorThread.store(0);
        }
    } finish{klass};
    klass->classConstructor();
}

// The namespace and name pointers are stored without a copy, so they must live as long as the
// class.
ClassBuilder::ClassBuilder(Image& image, const char* namespaze, const char* name, uint32_t instanceSize)
    : m_Image(image)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    registry.classes.push_back(std::make_unique<Class>());
    m_Class = registry.classes.back().get();
    m_Class->image = &image;
    m_Class->namespaze = namespaze;
    m_Class->name = name;
    m_Class->instanceSize = instanceSize;
    // Still null while the object class itself is being built.
    m_Class->parent = Corlib().object;
    m_Class->elementSize = 8;
}

// Reopens a finished class to add members; Done must be called again to rebuild its table.
ClassBuilder::ClassBuilder(Class* existing) : m_Class(existing), m_Image(*existing->image), m_Extending(true) {}

ClassBuilder& ClassBuilder::Parent(Class* parent)
{
    m_Class->parent = parent;
    return *this;
}
// Replaces the whole set, so it belongs before Abstract, Sealed, Interface, ValueType and
// NestedIn, which change single bits.
ClassBuilder& ClassBuilder::Flags(uint32_t flags)
{
    m_Class->flags = flags;
    return *this;
}
ClassBuilder& ClassBuilder::Abstract()
{
    m_Class->flags |= kTypeAttributeAbstract;
    return *this;
}
ClassBuilder& ClassBuilder::Sealed()
{
    m_Class->flags |= kTypeAttributeSealed;
    return *this;
}
ClassBuilder& ClassBuilder::Interface()
{
    m_Class->flags |= kTypeAttributeInterface | kTypeAttributeAbstract;
    m_Class->parent = nullptr;
    return *this;
}
ClassBuilder& ClassBuilder::Implements(Class* interfaceClass)
{
    m_Class->interfaces.push_back(interfaceClass);
    return *this;
}
// Also sets the parent and type code, overwriting earlier calls to Parent or TypeCodeOf. A 12-byte
// value takes 12 bytes as an array element and the object header plus 12 as an object.
ClassBuilder& ClassBuilder::ValueType(uint32_t valueSize)
{
    m_Class->valueType = true;
    m_Class->valueSize = valueSize;
    m_Class->elementSize = valueSize;
    m_Class->instanceSize = static_cast<uint32_t>(kObjectHeaderSize) + valueSize;
    m_Class->typeCode = kTypeValueType;
    m_Class->flags |= kTypeAttributeSealed;
    m_Class->parent = Corlib().valueType;
    return *this;
}
ClassBuilder& ClassBuilder::Enum(Class* underlying)
{
    // Called first because it sets the value type class as parent, which is replaced below.
    ValueType(underlying->valueSize);
    m_Class->enumType = true;
    m_Class->pointerFree = true;
    m_Class->elementClass = underlying;
    m_Class->parent = Corlib().enumClass;
    return *this;
}
ClassBuilder& ClassBuilder::NestedIn(Class* outer)
{
    m_Class->declaringClass = outer;
    // Visibility is a single value within the flags, so public must be cleared before nested
    // public is set.
    m_Class->flags = (m_Class->flags & ~kTypeAttributePublic) | kTypeAttributeNestedPublic;
    outer->nestedClasses.push_back(m_Class);
    return *this;
}
ClassBuilder& ClassBuilder::GenericDefinition(GenericInstanceDefinition define)
{
    m_Class->genericDefinition = true;
    m_Class->instanceDefinition = define;
    return *this;
}
// Call it before adding methods, because Method reads genericClass to mark them. Flags and
// attributes are copied as they stand now, so the definition must already have its own.
ClassBuilder& ClassBuilder::GenericInstanceOf(Class* definition, const std::vector<Class*>& arguments)
{
    m_Class->genericClass = definition;
    m_Class->genericArguments = arguments;
    m_Class->namespaze = definition->namespaze;
    m_Class->name = definition->name;
    m_Class->flags = definition->flags;
    m_Class->customAttributes = definition->customAttributes;
    return *this;
}
ClassBuilder& ClassBuilder::PointerFree()
{
    m_Class->pointerFree = true;
    return *this;
}
ClassBuilder& ClassBuilder::TypeCodeOf(TypeCode code)
{
    m_Class->typeCode = code;
    return *this;
}

ClassBuilder& ClassBuilder::Field(const char* name, const Type* type, int32_t offset, uint16_t attributes)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    // Qualified because inside ClassBuilder the plain name means the member function; Method below
    // does the same.
    registry.fields.push_back(std::make_unique<osk::Field>());
    osk::Field* field = registry.fields.back().get();
    field->name = name;
    field->type = type;
    field->parent = m_Class;
    field->offset = offset;
    field->attributes = attributes;
    m_Class->fields.push_back(field);
    return *this;
}

ClassBuilder& ClassBuilder::StaticField(const char* name, const Type* type, void* address, uint16_t attributes)
{
    Field(name, type, 0, attributes | kFieldAttributeStatic);
    m_Class->fields.back()->staticAddress = address;
    return *this;
}

ClassBuilder& ClassBuilder::Method(const char* name, InvokerFunction invoker, const Type* returnType,
                                   std::initializer_list<Parameter> parameters, uint16_t flags, void* code)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    registry.methods.push_back(std::make_unique<osk::Method>());
    osk::Method* method = registry.methods.back().get();
    method->name = name;
    method->klass = m_Class;
    method->returnType = returnType;
    method->parameters = parameters;
    method->flags = flags;
    method->invoker = invoker;
    method->code = code;
    method->genericInstance = m_Class->genericClass != nullptr;
    m_Class->methods.push_back(method);
    return *this;
}

// Applies to the method added last and does nothing if there is none, so it must directly follow
// its Method call. MethodAttribute and FieldAttribute work the same way.
ClassBuilder& ClassBuilder::GenericMethod()
{
    if (!m_Class->methods.empty())
        m_Class->methods.back()->genericDefinition = true;
    return *this;
}

ClassBuilder& ClassBuilder::Attribute(Class* attributeClass, void (*initialize)(Object*))
{
    m_Class->customAttributes.entries.push_back({attributeClass, initialize});
    return *this;
}
ClassBuilder& ClassBuilder::MethodAttribute(Class* attributeClass, void (*initialize)(Object*))
{
    if (!m_Class->methods.empty())
        m_Class->methods.back()->customAttributes.entries.push_back({attributeClass, initialize});
    return *this;
}
ClassBuilder& ClassBuilder::FieldAttribute(Class* attributeClass, void (*initialize)(Object*))
{
    if (!m_Class->fields.empty())
        m_Class->fields.back()->customAttributes.entries.push_back({attributeClass, initialize});
    return *this;
}
ClassBuilder& ClassBuilder::ClassConstructor(void (*constructor)())
{
    m_Class->classConstructor = constructor;
    return *this;
}
ClassBuilder& ClassBuilder::Finalizer(void (*finalizer)(Object*))
{
    m_Class->finalizer = finalizer;
    return *this;
}

// Ends the chain; until then the class has no usable descriptors or virtual table, and FindClass
// cannot find it.
Class* ClassBuilder::Done()
{
    if (m_Extending)
    {
        // Slots are rebuilt from the parent's table; keeping the old ones would add the interface
        // runs a second time. The class is already in its image's list and is not added again.
        m_Class->vtable.clear();
        m_Class->interfaceOffsets.clear();
        LayOutVirtualTable(m_Class);
        return m_Class;
    }
    // Must precede the layout: signatures are compared through the descriptors' klass, which a
    // method taking its own class as a parameter needs filled in.
    InitializeTypes(m_Class);
    if (m_Class->finalizer == nullptr && m_Class->parent != nullptr)
        m_Class->finalizer = m_Class->parent->finalizer;
    LayOutVirtualTable(m_Class);
    // A generic instance shares its definition's namespace and name, so listing it would make
    // FindClass ambiguous; it is reached through GetGenericInstance.
    if (m_Class->genericClass == nullptr)
        m_Image.classes.push_back(m_Class);
    return m_Class;
}
} // namespace osk
