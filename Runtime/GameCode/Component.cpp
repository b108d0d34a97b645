/*
 * Keeps the link between a component and its owning game object true from both sides: destruction
 * takes the component out of the owner's list, while loading and consistency checks put it back
 * when the list lacks it. Names and messages go through the same pointer, so a detached component
 * answers with its class name and drops messages. The virtual defaults describe a component with
 * no messages and no enabled switch.
 */
#include "Runtime/GameCode/Component.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr) {}

Component::~Component() = default;

void Component::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_GameObject == nullptr)
        return;
    GameObjectComponentArray& components = m_GameObject->GetComponentContainerInternal();
    for (size_t i = 0; i < components.size(); ++i)
    {
        // Stops at the first match: AwakeFromLoad and CheckConsistency add the component only
        // after GetComponentIndex reports it missing, so neither lists it twice.
        if (components[i].component == this)
        {
            components.erase(components.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
    m_GameObject = nullptr;
}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A damaged file can name a game object whose stored list lacks this component. Unlisted, the
    // game object's destruction would not clear the link and leave it pointing at freed memory.
    if (mode == kAwakeFromLoadFromFile && m_GameObject != nullptr && m_GameObject->GetComponentIndex(this) == -1)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, m_GameObject->GetInstanceID(),
                                "The game object '%s' does not list its component %s read from a file; it is added",
                                m_GameObject->GetName(), GetClassName());
        m_GameObject->AppendComponentPair(this);
    }
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, m_GameObject->GetInstanceID(),
                            "CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
    m_GameObject->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetType()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

// Receives nothing by default. A subclass that takes the mask message with ID 3 sets bit 3, which
// is 1 << 3 = 8.
uint32_t Component::GetSupportedMessages()
{
    return 0;
}

void Component::SupportedMessagesDidChange(uint32_t) {}

void Component::WillDestroyComponent() {}

void Component::Deactivate(DeactivateOperation) {}

// Belongs with GetEnabled and SetEnabled: a subclass with a switch overrides all three, or their
// answers disagree.
bool Component::HasEnabledState() const
{
    return false;
}

bool Component::GetEnabled() const
{
    return true;
}

void Component::SetEnabled(bool)
{
    DebugStringToFileFormat(
        __FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetClassName());
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

// Goes by the object's runtime class, not by an owner. An unsupported message ends at the first
// test, so callers may send without asking beforehand.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = GetMessageHandler();
    const uint32_t classIndex = object.GetRuntimeTypeIndex();
    if (!handler.IsSupported(classIndex, message.GetMessageID()))
        return;
    const MessageHandler::ClassTable* table = handler.GetClassTable(classIndex);
    if (table != nullptr)
        MessageHandler::Dispatch(*table, &object, message.GetMessageID(), data);
}

// With kTransferNoHierarchyLinks set the owner field is left out altogether, so writing and
// reading one stream need the same setting of that flag.
template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Clones copy their owner links themselves.
    if ((transfer.GetFlags() & kTransferNoHierarchyLinks) == 0)
        TransferObjectPointer(transfer, m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
}

IMPLEMENT_OBJECT_CLASS_FULL(Component, kClassIDComponent, kTypeNoFlags, "Tevra", nullptr, nullptr, nullptr, nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(Component)
