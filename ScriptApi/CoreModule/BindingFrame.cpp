/*
 * Holds the out-of-line parts of what bound methods share: the list of internal-call declarations,
 * the first-use lookup of classes, conversions between classes and their type objects, and the
 * raising of script exceptions. Declarations link themselves into a global lock-free list as they
 * are constructed. Class lookups are guarded by a flag per method, so they are done once they have
 * succeeded.
 */
#include "ScriptApi/CoreModule/BindingFrame.h"
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/TevraException.h"

namespace TevraEngine
{
namespace
{
// Constant-initialised, so declarations of any static initialiser find it ready.
constinit std::atomic<InternalCallDeclaration*> s_FirstDeclaration{nullptr};
} // namespace

InternalCallDeclaration::InternalCallDeclaration(const char* signature, osk::InternalCallType type)
    : m_Signature(signature), m_Type(type)
{
    // Pushes this declaration at the head of the list. The link is set before the exchange
    // publishes the object, so a reader can always follow it. If another thread got in first, the
    // failed exchange reloads the head into first and the link is set again.
    InternalCallDeclaration* first = s_FirstDeclaration.load(std::memory_order_acquire);
    do
        m_Next = first;
    while (!s_FirstDeclaration.compare_exchange_weak(first, this, std::memory_order_acq_rel));
}

const InternalCallDeclaration* InternalCallDeclaration::GetFirst()
{
    return s_FirstDeclaration.load(std::memory_order_acquire);
}

// Clears just the cached function pointers; the declarations stay in the list with their
// signatures and types.
void InternalCallDeclaration::ForgetAllResolutions()
{
    for (InternalCallDeclaration* declaration = s_FirstDeclaration.load(std::memory_order_acquire);
         declaration != nullptr; declaration = declaration->m_Next)
        declaration->m_Slot.store(nullptr, std::memory_order_release);
}

void MethodMetadata::InitializeSlow()
{
    for (size_t i = 0; i < m_Count; ++i)
    {
        const ClassUsage& usage = m_Usages[i];
        osk::Class* klass = osk::FindClass(osk::FindImage(usage.imageName), usage.namespaze, usage.name);
        if (klass == nullptr)
        {
            // The dot appears only with a namespace: "TevraEngine" and "Foo" give
            // "TevraEngine.Foo", an empty namespace gives "Foo".
            const std::string message = std::string("Could not load type '") + usage.namespaze +
                                        (*usage.namespaze != '\0' ? "." : "") + usage.name + "' from assembly '" +
                                        usage.imageName + "'.";
            osk::RaiseSystemException("TypeLoadException", message.c_str());
        }
        *usage.klass = klass;
    }
    // Set last, with release order, so that a thread seeing the flag also sees the stored classes.
    // A missing class raises before this point, and the next call starts again from the first
    // usage.
    m_Flag.store(1, std::memory_order_release);
}

osk::Object* TypeObjectFromHandle(osk::Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    RunClassConstructorCheck(klass);
    return osk::GetTypeObject(klass);
}

osk::Class* ClassFromTypeObject(osk::Object* type)
{
    return type != nullptr ? osk::GetClassFromTypeObject(type) : nullptr;
}

void RaiseArgumentException(const char* message, const char* parameterName)
{
    osk::Raise(osk::CreateArgumentException(message, parameterName));
}

void RaiseArgumentNullException(const char* parameterName)
{
    osk::Raise(osk::CreateArgumentNullException(parameterName));
}

void RaiseNullReferenceExceptionWithMessage(const char* message)
{
    osk::Raise(osk::CreateNullReferenceException(message));
}

void RaiseTevraException(const char* message)
{
    osk::Class* klass = TevraException::GetClass();
    // Only before the core module is defined: still raise something that carries the message.
    if (klass == nullptr)
        osk::Raise(osk::CreateException(nullptr, "System", "Exception", message));
    // Allocation does not run the constructor, so it is called by hand before raising; a null
    // message becomes an empty string.
    TevraException* exception = static_cast<TevraException*>(osk::AllocateObject(klass));
    TevraException::Ctor(exception, osk::NewString(message != nullptr ? message : ""));
    osk::Raise(exception);
}
} // namespace TevraEngine
