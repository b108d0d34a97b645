/*
 * Numbers the registered messages, records which callback each class has for them, and routes a
 * message to its callback. Initialize sorts the registry and makes each message's position its ID;
 * handlers are registered after that, and BuildSupportTable then fills in what classes inherit.
 * m_Registered holds what each class registered itself, m_Tables the merged result that lookups
 * use; both are indexed by runtime type index. The support bits summarise the merged tables per
 * class and message, so a registration made after a build needs another build to reach derived
 * classes and the bits.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<MessageHandler> s_MessageHandler(kMemPermanent, alignof(MessageHandler), "BaseClasses", "MessageHandler");

const char* TypeNameOrNull(const TypeRecord* type)
{
    return type != nullptr ? type->className : "null";
}

// Mask messages first, then by name; equal names keep their registration order.
bool SortsBefore(const MessageIdentifier* a, const MessageIdentifier* b)
{
    // Putting mask messages in front gives them the lowest IDs, so an ID below the mask count can
    // serve directly as a bit position in a 32-bit mask.
    const bool aMask = a->HasOption(MessageIdentifier::kSupportedInMask);
    const bool bMask = b->HasOption(MessageIdentifier::kSupportedInMask);
    if (aMask != bMask)
        return aMask;
    return strcmp(a->name, b->name) < 0;
}

bool SameScriptParameterClass(const char* a, const char* b)
{
    // A missing class name matches only another missing one; the test also keeps null away from
    // strcmp.
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}
} // namespace

MessageHandler::ClassTable::ClassTable(MemLabelId label) : handlers(label), parameterTypes(label) {}

MessageHandler::MessageHandler(MemLabelId label)
    : m_OwnRegistry(nullptr),
      m_ObjectType(nullptr),
      m_SupportBits(label),
      m_Registered(label),
      m_Tables(label),
      m_MessageCount(0),
      m_MaskMessageCount(0),
      m_SupportClassCount(0),
      m_SupportMessageCount(0),
      m_SupportTableBuilt(false)
{
}

// A handler with a registry of its own only borrows it, so the array must outlive the handler.
// Initialize and Cleanup then leave the global mask message count alone.
MessageHandler::MessageHandler(MemLabelId label, dynamic_array<MessageIdentifier*>& registry) : MessageHandler(label)
{
    m_OwnRegistry = &registry;
}

MessageHandler::~MessageHandler() = default;

dynamic_array<MessageIdentifier*>& MessageHandler::Registry() const
{
    return m_OwnRegistry != nullptr ? *m_OwnRegistry : GetMessageRegistry();
}

void MessageHandler::Initialize(const TypeRecord* objectType)
{
    m_ObjectType = objectType;
    dynamic_array<MessageIdentifier*>& registry = Registry();
    // Parameter types have to be resolved before the loop below, which compares them between
    // definitions of the same name.
    for (MessageIdentifier* message : registry)
        message->ResolveParameterType();

    // Conflicting definitions of one name are reported; all of them stay in the registry.
    dynamic_array<MessageIdentifier*> firstDefinitions(kMemTempAlloc);
    firstDefinitions.reserve(registry.size());
    auto byName = [](const MessageIdentifier* a, const MessageIdentifier* b) { return strcmp(a->name, b->name) < 0; };
    for (MessageIdentifier* message : registry)
    {
        // The insertion point keeps firstDefinitions sorted, so each lookup is a binary search.
        // The earliest definition in registry order becomes the reference, and later ones of that
        // name are compared with it, not with each other.
        MessageIdentifier** position =
            std::lower_bound(firstDefinitions.begin(), firstDefinitions.end(), message, byName);
        if (position == firstDefinitions.end() || strcmp((*position)->name, message->name) != 0)
        {
            firstDefinitions.insert(position, message);
            continue;
        }
        const MessageIdentifier& first = **position;
        if (first.parameterType != message->parameterType ||
            !SameScriptParameterClass(first.scriptParameterClassName, message->scriptParameterClassName))
        {
            TEVRA_LOG_ERROR(
                "There are conflicting definitions of the message: %s. The parameter of one message has to be the same "
                "across all definitions of that message.",
                message->name);
        }
        if (first.options != message->options)
            TEVRA_LOG_ERROR("There are conflicting options of the message: %s", message->name);
    }

    // Definitions that share a name end up next to each other but still get separate IDs.
    // Stability keeps their relative order, and so their numbering, the same for a given
    // registration order.
    std::stable_sort(registry.begin(), registry.end(), &SortsBefore);
    uint32_t maskCount = 0;
    for (size_t i = 0; i < registry.size(); ++i)
    {
        // The ID is the index in the sorted registry. IsNumberedHere, GetMessage and the handler
        // arrays all depend on this, so the registry must not be reordered or have entries removed
        // without numbering it again.
        registry[i]->messageID = static_cast<int32_t>(i);
        if (registry[i]->HasOption(MessageIdentifier::kSupportedInMask))
            ++maskCount;
    }
    if (maskCount > 32)
    {
        // A component's mask has 32 bits; the rest cannot be answered from it.
        TEVRA_LOG_ERROR("%u messages ask to be supported in the 32-bit message mask; only the first 32 can be",
                        maskCount);
        // With 40 mask messages the count becomes 32: IDs 0 to 31 are covered by the mask, while
        // 32 to 39 keep their IDs and their option.
        maskCount = 32;
    }
    m_MessageCount = static_cast<uint32_t>(registry.size());
    m_MaskMessageCount = maskCount;
    if (m_OwnRegistry == nullptr)
        SetMaskMessageCount(maskCount);

    // Handlers registered earlier were stored under the old numbering, which no longer holds.
    if (!m_Registered.empty())
    {
        TEVRA_LOG_WARNING(
            "The message registry was numbered again; the message handlers registered before are forgotten");
        m_Registered.clear_dealloc();
        m_Tables.clear_dealloc();
    }
    // The old bits were laid out for the former class and message counts, so they are dropped
    // until BuildSupportTable runs again.
    m_SupportBits.clear_dealloc();
    m_SupportClassCount = 0;
    m_SupportMessageCount = 0;
    m_SupportTableBuilt = false;
}

void MessageHandler::Cleanup()
{
    m_ObjectType = nullptr;
    m_SupportBits.clear_dealloc();
    m_Registered.clear_dealloc();
    m_Tables.clear_dealloc();
    m_MessageCount = 0;
    m_MaskMessageCount = 0;
    m_SupportClassCount = 0;
    m_SupportMessageCount = 0;
    m_SupportTableBuilt = false;
    if (m_OwnRegistry == nullptr)
        SetMaskMessageCount(0);
}

// Comparing the pointer as well as the range refuses a message numbered in another registry, whose
// ID could otherwise select an unrelated message here.
bool MessageHandler::IsNumberedHere(const MessageIdentifier& message) const
{
    const dynamic_array<MessageIdentifier*>& registry = Registry();
    return message.messageID >= 0 && static_cast<size_t>(message.messageID) < registry.size() &&
           registry[message.messageID] == &message;
}

// Only ever grows the arrays. New entries are null, which means "nothing registered" to the
// inheritance pass and to Dispatch.
void MessageHandler::GrowTable(ClassTable& table, size_t messageCount)
{
    if (table.handlers.size() < messageCount)
        table.handlers.resize_initialized(messageCount, nullptr);
    if (table.parameterTypes.size() < messageCount)
        table.parameterTypes.resize_initialized(messageCount, nullptr);
}

MessageHandler::ClassTable* MessageHandler::PrepareClassTable(const TypeRecord* type, const char* operation)
{
    FAIL_IF_V(type == nullptr, nullptr, "%s: no class given", operation);
    FAIL_IF_V(!type->HasRuntimeTypeIndex() || type->runtimeTypeIndex >= kMaxRuntimeTypeCount, nullptr,
              "%s: the class %s has no runtime type index", operation, type->className);
    size_t count = static_cast<size_t>(type->runtimeTypeIndex) + 1;
    // Covers Object's whole subtree at once. If Object has index 10 and a descendantCount of 50,
    // the count is at least 60, giving tables 0 to 59; a class with a higher index raises it
    // further.
    if (m_ObjectType != nullptr && m_ObjectType->HasRuntimeTypeIndex())
        count = std::max(count, static_cast<size_t>(m_ObjectType->runtimeTypeIndex) + m_ObjectType->descendantCount);
    // Both arrays grow to the same count, so callers may index m_Tables with any index valid in
    // m_Registered. Growth can move the tables, so a pointer returned earlier should not be kept
    // across another call.
    while (m_Registered.size() < count)
        m_Registered.emplace_back(MemLabelId{kMemDynamicArrayId});
    while (m_Tables.size() < count)
        m_Tables.emplace_back(MemLabelId{kMemDynamicArrayId});
    return &m_Registered[type->runtimeTypeIndex];
}

bool MessageHandler::RegisterMessageCallback(const TypeRecord* type, const MessageIdentifier& message,
                                             MessageCallback handler, const TypeRecord* parameterType)
{
    FAIL_IF_V(!IsNumberedHere(message), false,
              "The message %s is not numbered in the message registry; register handlers after it is built",
              message.name);
    ClassTable* table = PrepareClassTable(type, "RegisterMessageCallback");
    if (table == nullptr)
        return false;
    const size_t id = static_cast<size_t>(message.messageID);
    GrowTable(*table, id + 1);
    // A null handler counts as no registration: the next build lets the class inherit from its
    // base again.
    table->handlers[id] = handler;
    table->parameterTypes[id] = parameterType;
    // Before a build the class answers with what it registered itself.
    ClassTable& effective = m_Tables[type->runtimeTypeIndex];
    GrowTable(effective, id + 1);
    effective.handlers[id] = handler;
    effective.parameterTypes[id] = parameterType;
    return true;
}

bool MessageHandler::SetScriptCallbacks(const TypeRecord* type, MessageCallback fallback, ScriptMessageQuery query)
{
    ClassTable* table = PrepareClassTable(type, "SetScriptCallbacks");
    if (table == nullptr)
        return false;
    table->scriptFallback = fallback;
    table->scriptQuery = query;
    ClassTable& effective = m_Tables[type->runtimeTypeIndex];
    effective.scriptFallback = fallback;
    effective.scriptQuery = query;
    return true;
}

void MessageHandler::BuildSupportTable()
{
    const dynamic_array<MessageIdentifier*>& registry = Registry();
    const RuntimeTypeArray& types = GetRuntimeTypes();
    // Every class of Object's subtree gets a table, also those that registered nothing.
    if (m_ObjectType != nullptr && m_ObjectType->HasRuntimeTypeIndex())
        PrepareClassTable(m_ObjectType, "BuildSupportTable");
    // Read after the call above, which may have added tables.
    const uint32_t classCount = static_cast<uint32_t>(m_Registered.size());
    const size_t messageCount = registry.size();

    // Inheritance: what a class lacks comes from the nearest base that has it.
    for (uint32_t i = 0; i < classCount; ++i)
    {
        ClassTable& table = m_Tables[i];
        // Starting again from the class's own registrations discards what an earlier build merged
        // in, so repeated builds do not keep outdated inherited handlers.
        table = m_Registered[i];
        GrowTable(table, messageCount);
        const TypeRecord* type = i < types.count ? types.types[i] : nullptr;
        // Walks from the nearest base outwards and fills only empty entries, so the closest
        // definition wins: if both parent and grandparent handle a message, the parent's handler
        // is taken. Reading bases from m_Registered rather than m_Tables makes the result
        // independent of the order in which classes are processed.
        for (const TypeRecord* base = type != nullptr ? type->base : nullptr; base != nullptr; base = base->base)
        {
            if (!base->HasRuntimeTypeIndex() || base->runtimeTypeIndex >= classCount)
                continue;
            const ClassTable& baseTable = m_Registered[base->runtimeTypeIndex];
            const size_t baseCount = std::min(baseTable.handlers.size(), messageCount);
            for (size_t m = 0; m < baseCount; ++m)
            {
                if (table.handlers[m] == nullptr && baseTable.handlers[m] != nullptr)
                {
                    table.handlers[m] = baseTable.handlers[m];
                    table.parameterTypes[m] = baseTable.parameterTypes[m];
                }
            }
            // Fallback and query are inherited as a pair, so a query is never combined with the
            // fallback of a different class.
            if (table.scriptFallback == nullptr && baseTable.scriptFallback != nullptr)
            {
                table.scriptFallback = baseTable.scriptFallback;
                table.scriptQuery = baseTable.scriptQuery;
            }
        }
    }

    // One bit per class and message, rounded up to whole words: 60 classes and 3 messages need 180
    // bits, hence (180 + 31) / 32 = 6 words.
    const size_t bitCount = static_cast<size_t>(classCount) * messageCount;
    m_SupportBits.clear();
    m_SupportBits.resize_initialized((bitCount + 31) / 32, 0u);
    for (size_t m = 0; m < messageCount; ++m)
    {
        const MessageIdentifier& message = *registry[m];
        for (uint32_t i = 0; i < classCount; ++i)
        {
            const ClassTable& table = m_Tables[i];
            // A script fallback counts only for messages marked kSendToScripts. The bit then says
            // that scripts of the class may receive the message; whether a particular object does
            // is left to the script query in HasHandler.
            bool supported = table.handlers[m] != nullptr ||
                             (table.scriptFallback != nullptr && message.HasOption(MessageIdentifier::kSendToScripts));
            // A handler registered with a null parameter type skips this comparison.
            if (supported && table.handlers[m] != nullptr && table.parameterTypes[m] != nullptr &&
                table.parameterTypes[m] != message.parameterType)
            {
                TEVRA_LOG_ERROR(
                    "The message: %s in the class with type index: %d uses a parameter type that is different from the "
                    "message's parameter type: %s != %s.",
                    message.name, static_cast<int>(i), TypeNameOrNull(table.parameterTypes[m]),
                    TypeNameOrNull(message.parameterType));
                supported = false;
            }
            if (supported)
            {
                // The bits of one message lie together, one per class. With 60 classes, class 5
                // and message 2 give bit 5 + 60 * 2 = 125, which is bit 29 of word 3.
                const size_t bit = i + static_cast<size_t>(classCount) * m;
                m_SupportBits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
    // The class count is the stride of the bit layout, so it is stored with the bits: m_Tables can
    // grow later without the bits being laid out again.
    m_SupportClassCount = classCount;
    m_SupportMessageCount = static_cast<uint32_t>(messageCount);
    m_SupportTableBuilt = true;
}

// A native handler answers for the whole class. Otherwise the script query decides per object, and
// it is asked with empty message data because nothing is being sent.
bool MessageHandler::HasHandler(Object* object, uint32_t classIndex, const MessageIdentifier& message) const
{
    if (classIndex >= m_Tables.size() || message.messageID < 0)
        return false;
    const ClassTable& table = m_Tables[classIndex];
    const size_t id = static_cast<size_t>(message.messageID);
    if (id < table.handlers.size() && table.handlers[id] != nullptr)
        return true;
    if (table.scriptFallback == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts) ||
        table.scriptQuery == nullptr)
        return false;
    MessageData empty;
    return table.scriptQuery(object, message.messageID, empty, message);
}

void MessageHandler::Dispatch(const ClassTable& table, Object* object, int messageID, MessageData& data)
{
    if (messageID < 0)
        return;
    const size_t id = static_cast<size_t>(messageID);
    // A native handler takes precedence, and the fallback does not run as well. Neither the
    // support bits nor kSendToScripts is checked here, and a message without a handler or fallback
    // is dropped silently.
    if (id < table.handlers.size() && table.handlers[id] != nullptr)
        table.handlers[id](object, messageID, data);
    else if (table.scriptFallback != nullptr)
        table.scriptFallback(object, messageID, data);
}

// The pointer leads into m_Tables, so it holds only until the tables grow or are cleared by
// Initialize or Cleanup.
const MessageHandler::ClassTable* MessageHandler::GetClassTable(uint32_t classIndex) const
{
    return classIndex < m_Tables.size() ? &m_Tables[classIndex] : nullptr;
}

// Looks up by position, so the result matches the ID only once Initialize has numbered the
// registry.
const MessageIdentifier* MessageHandler::GetMessage(int messageID) const
{
    const dynamic_array<MessageIdentifier*>& registry = Registry();
    if (messageID < 0 || static_cast<size_t>(messageID) >= registry.size())
        return nullptr;
    return registry[static_cast<size_t>(messageID)];
}

MessageHandler& GetMessageHandler()
{
    return *s_MessageHandler.Get();
}
