/*
 * Keeps one array of pointers to message definitions, together with the count of mask messages.
 * Constructing a global definition hands its node to the start-up callbacks, which later run
 * AppendToRegistry with the definition as user data; destroying one takes its pointer out again.
 * The array owns none of the definitions it points to. Parameter classes given by name stay
 * unresolved until ResolveParameterType runs with a type manager present.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
dynamic_array<MessageIdentifier*>* s_MessageRegistry = nullptr;
uint32_t s_MaskMessageCount = 0;

void CreateMessageRegistry(void*)
{
    // Does nothing when the array exists, since both the start-up node and GetMessageRegistry come
    // through here.
    if (s_MessageRegistry == nullptr)
        s_MessageRegistry = TEVRA_NEW(dynamic_array<MessageIdentifier*>, kMemPermanent)(kMemPermanent);
}

void DestroyMessageRegistry(void*)
{
    if (s_MessageRegistry == nullptr)
        return;
    // The definitions outlive the registry; they are numbered again when it is rebuilt.
    for (MessageIdentifier* message : *s_MessageRegistry)
        message->messageID = -1;
    TEVRA_DELETE(s_MessageRegistry, kMemPermanent);
    // Null tells the MessageIdentifier destructor that there is nothing to search, so definitions
    // may be destroyed after the registry.
    s_MessageRegistry = nullptr;
    s_MaskMessageCount = 0;
}

// Runs before the definitions (order 0) append themselves.
StaticCallbackNode s_RegistryNode(&CreateMessageRegistry, &DestroyMessageRegistry, kStaticCallbackOrderEarly);

void AppendToRegistry(void* userData)
{
    GetMessageRegistry().push_back(static_cast<MessageIdentifier*>(userData));
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name_, int32_t options_, const TypeRecord* parameterType_,
                                     const char* scriptParameterClassName_, bool registerGlobally)
    : name(name_),
      scriptParameterClassName(scriptParameterClassName_),
      parameterType(parameterType_),
      options(options_),
      messageID(-1),
      parameterTypeName(nullptr)
{
    // No shutdown callback is passed, because DestroyMessageRegistry resets the IDs of the whole
    // array in one go.
    if (registerGlobally)
        StaticCallbackNode::Register(&registrationNode, &AppendToRegistry, nullptr, kStaticCallbackOrderDefault, this);
}

MessageIdentifier::MessageIdentifier(const char* name_, int32_t options_, ParameterTypeName parameterTypeName_,
                                     const char* scriptParameterClassName_, bool registerGlobally)
    : MessageIdentifier(name_, options_, static_cast<const TypeRecord*>(nullptr), scriptParameterClassName_,
                        registerGlobally)
{
    // Set after the delegated constructor has registered the object, which is early enough because
    // the name is read in ResolveParameterType.
    parameterTypeName = parameterTypeName_.className;
}

MessageIdentifier::~MessageIdentifier()
{
    // A definition that goes away must not stay behind in the registry.
    if (s_MessageRegistry == nullptr)
        return;
    for (size_t i = 0; i < s_MessageRegistry->size(); ++i)
    {
        if ((*s_MessageRegistry)[i] == this)
        {
            s_MessageRegistry->erase(s_MessageRegistry->begin() + i);
            break;
        }
    }
}

void MessageIdentifier::ResolveParameterType()
{
    // Messages defined with a type pointer, or with no parameter, keep what the constructor
    // stored. Without a type manager a named type stays null and no error is logged.
    if (parameterTypeName == nullptr || !TypeManager::IsCreated())
        return;
    parameterType = TypeManager::Get().FindTypeByName(parameterTypeName, false);
    if (parameterType == nullptr)
        TEVRA_LOG_ERROR("The message %s names the parameter class %s, which is not registered", name,
                        parameterTypeName);
}

dynamic_array<MessageIdentifier*>& GetMessageRegistry()
{
    // Normally created by the start-up walk before the definitions append themselves.
    CreateMessageRegistry(nullptr);
    return *s_MessageRegistry;
}

uint32_t GetMaskMessageCount()
{
    return s_MaskMessageCount;
}

void SetMaskMessageCount(uint32_t count)
{
    s_MaskMessageCount = count;
}
