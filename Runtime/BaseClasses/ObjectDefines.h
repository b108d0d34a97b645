#pragma once
// Class implementation macros, for the source file of each object class (its header uses
// DECLARE_OBJECT_CLASS of Object.h):
//
//   IMPLEMENT_OBJECT_CLASS(GameObject, 1, kTypeNoFlags)
//   IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Behaviour, 8, kTypeIsAbstract, &InitBehaviour, nullptr, &CleanupBehaviour)
//   IMPLEMENT_OBJECT_SERIALIZE(GameObject)
//
//   template<class TransferFunction>
//   void GameObject::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);
//       transfer.Transfer(m_Name, "m_Name");
//   }
//
// IMPLEMENT_OBJECT_CLASS defines the class's static TypeRecord (placeholder values until the
// class is registered), its factory and a static link record (ClassCodeRegistration) through
// which the class-registration routine finds the class's code by class ID. Static
// initialisation only links that record; nothing is allocated or registered before the
// registration routine runs.
//
// IMPLEMENT_OBJECT_SERIALIZE defines the five virtual transfer entries over the class's one
// Transfer template and instantiates that template for the five visitors, so that subclasses
// in other source files can call Super::Transfer.
#include <new>
#include <type_traits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions.h"

enum TypeFlags : uint32_t
{
    kTypeNoFlags = 0,
    kTypeIsAbstract = 1 << 0,
    kTypeIsSealed = 1 << 1,
};

// The code side of a class, linked at static start-up into one global list.
struct ClassCodeRegistration
{
    ClassCodeRegistration(TypeRecord* type, const TypeRecord* baseType, const char* className,
                          const char* classNamespace, int32_t classID, int32_t size, uint32_t flags,
                          TypeFactoryFunction factory, TypeCallback initCallback, TypeCallback postInitCallback,
                          TypeCallback cleanupCallback, const TypeAttribute* attributes, uint64_t attributeCount);
    ClassCodeRegistration(const ClassCodeRegistration&) = delete;
    ClassCodeRegistration& operator=(const ClassCodeRegistration&) = delete;

    TypeRecord* type;
    const TypeRecord* baseType;
    const char* className;
    const char* classNamespace;
    int32_t classID;
    int32_t size;
    uint32_t flags;
    TypeFactoryFunction factory;
    TypeCallback initCallback;
    TypeCallback postInitCallback;
    TypeCallback cleanupCallback;
    const TypeAttribute* attributes;
    uint64_t attributeCount;
    ClassCodeRegistration* next;
};

// Head of the list of linked classes.
ClassCodeRegistration* GetFirstClassCodeRegistration();
// The linked class with that class ID, or null.
const ClassCodeRegistration* FindClassCodeRegistration(int32_t classID);

namespace ObjectDefinesDetail
{
template <class T, uint32_t kFlags>
Object* Produce(MemLabelId label, ObjectCreationMode mode)
{
    if constexpr ((kFlags & kTypeIsAbstract) != 0 || std::is_abstract_v<T>)
    {
        (void)label;
        (void)mode;
        return nullptr;
    }
    else
    {
        void* memory = AllocateAligned(sizeof(T), alignof(T) > 16 ? alignof(T) : 16, label,
                                       kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        return new (memory) T(label, mode);
    }
}

template <class T, uint32_t kFlags>
constexpr TypeFactoryFunction FactoryOf()
{
    if constexpr ((kFlags & kTypeIsAbstract) != 0 || std::is_abstract_v<T>)
        return nullptr;
    else
        return &T::CreateInstance;
}
} // namespace ObjectDefinesDetail

#define IMPLEMENT_OBJECT_CLASS_FULL(ClassName, ClassID, Flags, Namespace, InitCallback, PostInitCallback, \
                                    CleanupCallback, Attributes, AttributeCount) \
    TypeRecord ClassName::s_TypeRecord = TEVRA_UNREGISTERED_TYPE_RECORD; \
    Object* ClassName::CreateInstance(MemLabelId label, ObjectCreationMode mode) \
    { \
        return ObjectDefinesDetail::Produce<ClassName, (Flags)>(label, mode); \
    } \
    static ClassCodeRegistration s_ClassCodeRegistration_##ClassName( \
        &ClassName::s_TypeRecord, ClassName::Super::GetTypeStatic(), #ClassName, (Namespace), (ClassID), \
        static_cast<int32_t>(sizeof(ClassName)), (Flags), ObjectDefinesDetail::FactoryOf<ClassName, (Flags)>(), \
        (InitCallback), (PostInitCallback), (CleanupCallback), (Attributes), (AttributeCount));

#define IMPLEMENT_OBJECT_CLASS(ClassName, ClassID, Flags) \
    IMPLEMENT_OBJECT_CLASS_FULL(ClassName, ClassID, Flags, "", nullptr, nullptr, nullptr, nullptr, 0)

#define IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ClassName, ClassID, Flags, InitCallback, PostInitCallback, \
                                              CleanupCallback) \
    IMPLEMENT_OBJECT_CLASS_FULL(ClassName, ClassID, Flags, "", InitCallback, PostInitCallback, CleanupCallback, \
                                nullptr, 0)

#define IMPLEMENT_OBJECT_SERIALIZE(ClassName) \
    template void ClassName::Transfer<BinaryWrite>(BinaryWrite&); \
    template void ClassName::Transfer<BinaryRead>(BinaryRead&); \
    template void ClassName::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&); \
    template void ClassName::Transfer<TypeTreeGenerate>(TypeTreeGenerate&); \
    template void ClassName::Transfer<SafeBinaryRead>(SafeBinaryRead&); \
    void ClassName::VirtualTransfer(BinaryWrite& transfer) \
    { \
        Transfer(transfer); \
    } \
    void ClassName::VirtualTransfer(BinaryRead& transfer) \
    { \
        Transfer(transfer); \
    } \
    void ClassName::VirtualTransfer(PPtrRemapTransfer& transfer) \
    { \
        Transfer(transfer); \
    } \
    void ClassName::VirtualTransfer(TypeTreeGenerate& transfer) \
    { \
        transfer.TransferRoot(*this, GetType()); \
    } \
    void ClassName::VirtualTransfer(SafeBinaryRead& transfer) \
    { \
        transfer.TransferRoot(*this, GetType()); \
    }
