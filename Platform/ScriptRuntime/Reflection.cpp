#include "Platform/ScriptRuntime/Reflection.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace
{
constexpr uint16_t kMemberAccessMask = 0x7;
constexpr uint16_t kAccessPrivate = 0x1;
constexpr uint16_t kAccessPublic = 0x6;

bool AdmittedByFlags(const Method* method, int32_t flags, bool inherited)
{
    if (std::strcmp(method->name, ".ctor") == 0 || std::strcmp(method->name, ".cctor") == 0)
        return false;
    if (method->genericDefinition)
        return false;
    const bool isStatic = method->IsStatic();
    if (!((isStatic && (flags & kBindingStatic) != 0) || (!isStatic && (flags & kBindingInstance) != 0)))
        return false;
    const uint16_t access = method->flags & kMemberAccessMask;
    // Private members of a base class are not members of the derived class.
    if (inherited && access == kAccessPrivate)
        return false;
    const bool isPublic = access == kAccessPublic;
    return (isPublic && (flags & kBindingPublic) != 0) || (!isPublic && (flags & kBindingNonPublic) != 0);
}

// 2: every parameter of exactly the given class; 1: every given class can be passed; 0: no.
int ParameterMatch(const Method* method, const std::vector<Class*>& types)
{
    if (method->parameters.size() != types.size())
        return 0;
    int match = 2;
    for (size_t i = 0; i < types.size(); ++i)
    {
        const Type* parameter = method->parameters[i].type;
        Class* given = types[i];
        if (given == nullptr)
            return 0;
        if (parameter->klass == given)
            continue;
        if (parameter->byRef || !IsSubclassOf(given, parameter->klass, true))
            return 0;
        match = 1;
    }
    return match;
}

const Method* FindAtLevel(const Class* level, std::string_view name, int32_t flags, bool inherited,
                          const std::vector<Class*>* types, int& bestMatch)
{
    const Method* found = nullptr;
    bestMatch = 0;
    for (const Method* method : level->methods)
    {
        if (name != method->name || !AdmittedByFlags(method, flags, inherited))
            continue;
        if (types == nullptr)
        {
            if (found != nullptr)
                Raise(
                    CreateException(nullptr, "System.Reflection", "AmbiguousMatchException", "Ambiguous match found."));
            found = method;
            bestMatch = 2;
            continue;
        }
        const int match = ParameterMatch(method, *types);
        if (match > bestMatch)
        {
            found = method;
            bestMatch = match;
        }
    }
    return found;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

Class* FindInImage(const Image* image, std::string_view fullName)
{
    // Nested classes follow their outer class after "+".
    const size_t plus = fullName.find('+');
    const std::string_view outerName = fullName.substr(0, plus);
    const size_t dot = outerName.rfind('.');
    const std::string namespaze(dot == std::string_view::npos ? std::string_view() : outerName.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? outerName : outerName.substr(dot + 1));
    Class* klass = FindClass(image, namespaze.c_str(), name.c_str());
    std::string_view rest = plus == std::string_view::npos ? std::string_view() : fullName.substr(plus + 1);
    while (klass != nullptr && !rest.empty())
    {
        const size_t next = rest.find('+');
        const std::string_view nestedName = rest.substr(0, next);
        Class* nested = nullptr;
        for (Class* candidate : klass->nestedClasses)
        {
            if (nestedName == candidate->name)
                nested = candidate;
        }
        klass = nested;
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return klass;
}
} // namespace

bool IsPrimitiveClass(const Class* klass)
{
    if (klass == nullptr || klass->enumType)
        return false;
    switch (klass->typeCode)
    {
        case kTypeBoolean:
        case kTypeChar:
        case kTypeI1:
        case kTypeU1:
        case kTypeI2:
        case kTypeU2:
        case kTypeI4:
        case kTypeU4:
        case kTypeI8:
        case kTypeU8:
        case kTypeR4:
        case kTypeR8:
        case kTypeI:
        case kTypeU: return true;
        default: return false;
    }
}

const Method* FindMethod(const Class* klass, std::string_view name, int32_t flags,
                         const std::vector<Class*>* parameterTypes)
{
    if (klass == nullptr)
        return nullptr;
    const Method* best = nullptr;
    int bestMatch = 0;
    bool inherited = false;
    for (const Class* level = klass; level != nullptr; level = level->parent)
    {
        int match = 0;
        const Method* found = FindAtLevel(level, name, flags, inherited, parameterTypes, match);
        // An exact match ends the search; a looser one is kept unless a base has an exact one.
        if (match == 2)
            return found;
        if (match > bestMatch)
        {
            best = found;
            bestMatch = match;
        }
        if ((flags & kBindingDeclaredOnly) != 0)
            break;
        inherited = true;
    }
    return best;
}

Class* FindClassByName(std::string_view assemblyQualifiedName)
{
    const size_t comma = assemblyQualifiedName.find(',');
    const std::string_view fullName = Trim(assemblyQualifiedName.substr(0, comma));
    if (fullName.empty())
        return nullptr;
    if (comma == std::string_view::npos)
        return FindInImage(FindImage(kCorlibImageName), fullName);
    std::string_view assembly = assemblyQualifiedName.substr(comma + 1);
    assembly = Trim(assembly.substr(0, assembly.find(',')));
    for (const Image* image : GetDefinedImages())
    {
        if (assembly == image->assemblyName || assembly == image->name)
            return FindInImage(image, fullName);
    }
    return nullptr;
}

int32_t GetGenericParameterCount(const Class* definition)
{
    if (definition == nullptr || !definition->genericDefinition)
        return 0;
    const char* tick = std::strrchr(definition->name, '`');
    if (tick == nullptr)
        return 0;
    int32_t count = 0;
    for (const char* digit = tick + 1; *digit >= '0' && *digit <= '9' && count < 1000; ++digit)
        count = count * 10 + (*digit - '0');
    return count;
}

Class* MakeGenericClass(Class* definition, const std::vector<Class*>& arguments)
{
    if (definition == nullptr)
        RaiseNullReferenceException();
    if (!definition->genericDefinition || definition->instanceDefinition == nullptr)
        RaiseInvalidOperationException((GetFullName(definition) + " is not a generic type definition that can be "
                                                                  "constructed.")
                                           .c_str());
    if (static_cast<int32_t>(arguments.size()) != GetGenericParameterCount(definition))
        RaiseArgumentException("The number of generic arguments provided doesn't equal the arity of the generic type "
                               "definition.",
                               "instantiation");
    for (Class* argument : arguments)
    {
        if (argument == nullptr)
            RaiseArgumentNullException("instantiation");
    }
    return GetGenericInstance(definition, arguments, definition->instanceDefinition);
}

const Method* FindConstructor(const Class* klass, const std::vector<Class*>& parameterTypes)
{
    if (klass == nullptr)
        return nullptr;
    for (const Method* method : klass->methods)
    {
        if (std::strcmp(method->name, ".ctor") == 0 && !method->IsStatic() &&
            (method->flags & kMemberAccessMask) == kAccessPublic && ParameterMatch(method, parameterTypes) == 2)
            return method;
    }
    return nullptr;
}

Object* InvokeConstructor(const Method* constructor, Object** args, int32_t count)
{
    if (constructor == nullptr)
        RaiseArgumentNullException("constructor");
    Class* klass = constructor->klass;
    if (klass->IsAbstract() || klass->genericDefinition)
        Raise(CreateException(nullptr, "System", "MemberAccessException", "Cannot create an abstract class."));
    RunClassConstructor(klass);
    Object* instance = AllocateObject(klass);
    Object* exception = nullptr;
    InvokeConvertArgs(constructor, klass->valueType ? Unbox(instance) : instance, args, count, &exception);
    if (exception != nullptr)
        RaiseInvocationFailure(exception);
    return instance;
}

void RaiseInvocationFailure(Object* exception)
{
    // Argument checks are the caller's fault; what the method raised comes wrapped.
    if (exception->klass == Corlib().targetParameterCountException || exception->klass == Corlib().argumentException)
        Raise(exception);
    Exception* wrapper =
        static_cast<Exception*>(CreateException(nullptr, "System.Reflection", "TargetInvocationException",
                                                "Exception has been thrown by the target of an invocation."));
    StoreReference(&wrapper->innerException, exception);
    Raise(wrapper);
}
} // namespace osk
