#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include <deque>
#include <mutex>

namespace osk
{
namespace
{
// Definitions run under the registry's lock when an image is defined; first uses from other
// threads meet here.
std::recursive_mutex& DefinitionMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex();
    return *mutex;
}
} // namespace

ClassDeclaration::ClassDeclaration(const char* imageName, const char* namespaze, const char* name,
                                   uint32_t instanceSize, Body body)
    : m_ImageName(imageName), m_Namespace(namespaze), m_Name(name), m_InstanceSize(instanceSize), m_Body(body)
{
}

void ClassDeclaration::Define(Image& image)
{
    std::lock_guard<std::recursive_mutex> lock(DefinitionMutex());
    if (m_Class.load(std::memory_order_relaxed) != nullptr)
        return;
    ClassBuilder builder(image, m_Namespace, m_Name, m_InstanceSize);
    // Published before the members are declared: a member of the class's own type, or of a
    // class that refers back to it, finds the record being built.
    m_Class.store(builder.GetClass(), std::memory_order_release);
    m_Body(builder);
    builder.Done();
}

Class* ClassDeclaration::DefineOnFirstUse()
{
    Image* image = RequireImage(m_ImageName);
    if (image == nullptr)
        return nullptr;
    // Still undefined: its image is being defined on this thread and this part has not run yet.
    Define(*image);
    return m_Class.load(std::memory_order_acquire);
}

void DefineEmptyValueTypes(Image& image, const char* namespaze, const EmptyValueTypeGroup* groups, size_t count)
{
    // An empty value still takes one byte.
    constexpr uint32_t kEmptyValueSize = 1;
    const uint32_t size = static_cast<uint32_t>(kObjectHeaderSize) + kEmptyValueSize;
    for (size_t i = 0; i < count; ++i)
    {
        ClassBuilder outer(image, namespaze, groups[i].name, size);
        outer.ValueType(kEmptyValueSize);
        for (const char* name : groups[i].nested)
            ClassBuilder(image, namespaze, name, size).ValueType(kEmptyValueSize).NestedIn(outer.GetClass()).Done();
        outer.Done();
    }
}

namespace
{
// The type arguments of the generic instance whose members this thread is declaring.
thread_local const std::vector<Class*>* t_TypeArguments = nullptr;
} // namespace

const std::vector<Class*>& TypeArgumentsBeingDeclared()
{
    static const std::vector<Class*> none;
    return t_TypeArguments != nullptr ? *t_TypeArguments : none;
}

namespace detail
{
// Instances nest (an instance's parent or member type may be another instance): each restores
// the arguments of the one it interrupted.
TypeArgumentScope::TypeArgumentScope(const std::vector<Class*>* arguments) : m_Outer(t_TypeArguments)
{
    t_TypeArguments = arguments;
}

TypeArgumentScope::~TypeArgumentScope()
{
    t_TypeArguments = m_Outer;
}

void AppendTypeArgumentParameters(std::vector<Parameter>& parameters, const MemberSpec& spec, size_t index)
{
    static const char* const kNames[kMaximumGenericArity] = {"arg0", "arg1", "arg2", "arg3",
                                                             "arg4", "arg5", "arg6", "arg7"};
    const std::vector<Class*>& arguments = TypeArgumentsBeingDeclared();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const char* name = spec.NameAt(index + i);
        if (*name == '\0')
            name = i < kMaximumGenericArity ? kNames[i] : KeepName("arg" + std::to_string(i));
        parameters.push_back(Parameter{name, ByVal(arguments[i])});
    }
}

const char* KeepName(std::string name)
{
    // Definitions run one at a time, under the definition lock.
    std::lock_guard<std::recursive_mutex> lock(DefinitionMutex());
    static std::deque<std::string>* names = new std::deque<std::string>();
    names->push_back(std::move(name));
    return names->back().c_str();
}

void MemberSpec::Add(const MemberOption& option)
{
    switch (option.kind)
    {
        case MemberOption::kPrivateAccess: access = kFieldAttributePrivate; break;
        case MemberOption::kNotSerializedField: notSerialized = true; break;
        case MemberOption::kInitOnlyField: initOnly = true; break;
        case MemberOption::kVirtualMethod: isVirtual = true; break;
        case MemberOption::kReceiverFirstMethod: receiverFirst = true; break;
        case MemberOption::kOutParameters: out = true; break;
        case MemberOption::kCustomAttribute: attributes.push_back(option); break;
        case MemberOption::kExplicitType: type = option.klass; break;
        case MemberOption::kTypedParameter:
            names.push_back(option.name);
            parameterTypes.push_back(option.klass);
            break;
    }
}

void MemberSpec::ApplyAttributes(ClassBuilder& builder, bool toMethod) const
{
    for (const MemberOption& attribute : attributes)
    {
        Class* attributeClass = attribute.klass();
        if (toMethod)
            builder.MethodAttribute(attributeClass, attribute.initialize);
        else
            builder.FieldAttribute(attributeClass, attribute.initialize);
    }
}
} // namespace detail
} // namespace osk
