#pragma once
// Named messages that engine objects send to the components of a game object
// ("OnTransformParentChanged", "OnCollisionEnter", ...). Each message is one static
// MessageIdentifier, defined where it is sent:
//
//   MessageIdentifier kOnBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
//   MessageIdentifier kOnDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions,
//                                        MessageIdentifier::ParameterTypeName{"Component"});
//
// At static start-up every definition appends itself to the message registry; the engine's
// initialisation (MessageHandler::Initialize) then sorts the registry and numbers the messages.
// The messages the engine itself defines are declared in MessageIdentifiers.h.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

struct TypeRecord;

class MessageIdentifier
{
public:
    enum Options : int32_t
    {
        kNoOptions = 0,
        // Script behaviours may receive the message.
        kSendToScripts = 1 << 0,
        // A script behaviour that is not enabled does not receive it.
        kDontSendToDisabled = 1 << 2,
        // Numbered first, so that a component can answer it from its 32-bit mask of supported
        // messages.
        kSupportedInMask = 1 << 3,
    };

    // The class of the carried value named by its class name, for classes whose record is not
    // reachable where the message is defined; resolved when the registry is built.
    struct ParameterTypeName
    {
        const char* className;
    };

    // registerGlobally false keeps the message out of the engine's registry (messages of a
    // registry of one's own).
    MessageIdentifier(const char* name, int32_t options = kNoOptions, const TypeRecord* parameterType = nullptr,
                      const char* scriptParameterClassName = nullptr, bool registerGlobally = true);
    MessageIdentifier(const char* name, int32_t options, ParameterTypeName parameterTypeName,
                      const char* scriptParameterClassName = nullptr, bool registerGlobally = true);
    ~MessageIdentifier();
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    bool HasOption(int32_t option) const { return (options & option) != 0; }
    // -1 until the registry is built.
    int32_t GetMessageID() const { return messageID; }

    // Looks the parameter class up by name when the message was defined with one; a name that
    // no registered class has leaves the type null and logs an error.
    void ResolveParameterType();

    const char* name;                     // also the script method name
    const char* scriptParameterClassName; // script-side parameter type, or null
    const TypeRecord* parameterType;      // class of the carried value, null for none
    int32_t options;
    int32_t messageID;
    const char* parameterTypeName; // by-name parameter class, or null
    StaticCallbackNode registrationNode;
};

// The message registry: every globally registered definition, in registration order until
// MessageHandler::Initialize sorts it. Exists between the static start-up and shutdown walks.
dynamic_array<MessageIdentifier*>& GetMessageRegistry();
// The number of messages with kSupportedInMask (they hold IDs 0 .. count-1); set by the build.
uint32_t GetMaskMessageCount();
void SetMaskMessageCount(uint32_t count);
