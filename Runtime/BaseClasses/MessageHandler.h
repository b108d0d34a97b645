#pragma once
// Delivery of named messages to objects through per-class handler tables.
//
// A class registers a native handler per message from its registration code; script
// behaviours register one fallback that forwards any message to their script, with a query
// telling whether the script implements it. Once every class has registered,
// BuildSupportTable lets classes inherit their bases' handlers and fills a bit table
// (class x message) so that a sender skips non-receivers with one bit test:
//
//   MessageHandler& handler = GetMessageHandler();
//   handler.RegisterMessageCallback(TypeOf<MeshFilter>(), kOnDidAddComponent, &OnAdded, TypeOf<Component>());
//   ...
//   if (handler.IsSupported(component->GetRuntimeTypeIndex(), kOnDidAddComponent.GetMessageID()))
//       handler.Dispatch(*handler.GetClassTable(index), component, id, data);
//
// Building happens on the main thread during initialisation; afterwards the tables are
// read-only and may be read from any thread.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

class Object;
class MessageIdentifier;
struct TypeRecord;

// What a sender passes with a message: the class of the carried value (null for none), one
// 8-byte slot for a scalar or a pointer to a record, and one object slot. Receivers read the
// slots according to the type.
class MessageData
{
public:
    MessageData() = default;

    const TypeRecord* GetType() const { return m_Type; }

    // A scalar (int, float, bool) or a pointer to a record (collision data, a vector).
    template <class T>
    void SetData(T value, const TypeRecord* type)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t),
                      "the scalar slot holds 8 bytes");
        m_Type = type;
        m_Scalar = 0;
        memcpy(&m_Scalar, &value, sizeof(T));
    }
    template <class T>
    T GetData() const
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t),
                      "the scalar slot holds 8 bytes");
        T value;
        memcpy(&value, &m_Scalar, sizeof(T));
        return value;
    }

    void SetObject(Object* object, const TypeRecord* type)
    {
        m_Type = type;
        m_Object = object;
    }
    Object* GetObject() const { return m_Object; }

private:
    const TypeRecord* m_Type = nullptr;
    uint64_t m_Scalar = 0;
    Object* m_Object = nullptr;
};

// A native handler: (receiver, message ID, data).
typedef void (*MessageCallback)(Object* receiver, int messageID, MessageData& data);
// Whether the receiver's script implements the message; given empty data.
typedef bool (*ScriptMessageQuery)(Object* receiver, int messageID, MessageData& data,
                                   const MessageIdentifier& message);

class MessageHandler
{
public:
    // The handlers of one class, indexed by message ID; null entries mean no native handler.
    struct ClassTable
    {
        explicit ClassTable(MemLabelId label = kMemDynamicArray);

        dynamic_array<MessageCallback> handlers;
        dynamic_array<const TypeRecord*> parameterTypes; // the type each handler was registered with
        MessageCallback scriptFallback = nullptr;
        ScriptMessageQuery scriptQuery = nullptr;
    };

    // Over the engine's message registry (GetMessageRegistry).
    explicit MessageHandler(MemLabelId label);
    // Over a registry of one's own, with the classes of the engine's type registry.
    MessageHandler(MemLabelId label, dynamic_array<MessageIdentifier*>& registry);
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Checks the definitions for conflicts, sorts the registry (mask messages first, then by
    // name) and numbers it. Runs after the runtime type indices are assigned.
    void Initialize(const TypeRecord* objectType);
    // Forgets the Object type, the bit table and every class table.
    void Cleanup();

    // Stores a class's native handler and the parameter type it expects. Refused with an error
    // for a class without runtime type index or a message that is not numbered in this
    // handler's registry.
    bool RegisterMessageCallback(const TypeRecord* type, const MessageIdentifier& message, MessageCallback handler,
                                 const TypeRecord* parameterType);
    // Stores a class's script fallback and script query.
    bool SetScriptCallbacks(const TypeRecord* type, MessageCallback fallback, ScriptMessageQuery query);

    // Lets every class inherit the handlers its bases have and it lacks, then fills the support
    // bits. Builds from the registrations alone, so it may run again after more of them.
    void BuildSupportTable();

    // One bit test; false for indices outside the table and before the table is built.
    bool IsSupported(uint32_t classIndex, int messageID) const
    {
        if (classIndex >= m_SupportClassCount || messageID < 0 ||
            static_cast<uint32_t>(messageID) >= m_SupportMessageCount)
            return false;
        const size_t bit = classIndex + static_cast<size_t>(m_SupportClassCount) * static_cast<uint32_t>(messageID);
        return (m_SupportBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // The class has a native handler for the message, or (for messages scripts may receive) a
    // script fallback whose query says the object's script implements it.
    bool HasHandler(Object* object, uint32_t classIndex, const MessageIdentifier& message) const;
    // Calls the table's native handler for the message, else its script fallback. Senders test
    // IsSupported first.
    static void Dispatch(const ClassTable& table, Object* object, int messageID, MessageData& data);

    // The class's table, or null when the class has none.
    const ClassTable* GetClassTable(uint32_t classIndex) const;
    // The message with that ID, or null.
    const MessageIdentifier* GetMessage(int messageID) const;
    // Classes with a table: every index of Object's subtree, and any class that registered.
    uint32_t GetClassCount() const { return static_cast<uint32_t>(m_Tables.size()); }
    // Messages numbered by Initialize.
    uint32_t GetMessageCount() const { return m_MessageCount; }
    uint32_t GetMaskMessageCount() const { return m_MaskMessageCount; }
    bool IsSupportTableBuilt() const { return m_SupportTableBuilt; }
    const TypeRecord* GetObjectType() const { return m_ObjectType; }

private:
    dynamic_array<MessageIdentifier*>& Registry() const;
    bool IsNumberedHere(const MessageIdentifier& message) const;
    // Makes room for the class's table (and every index of Object's subtree); null when the
    // class cannot have one.
    ClassTable* PrepareClassTable(const TypeRecord* type, const char* operation);
    static void GrowTable(ClassTable& table, size_t messageCount);

    dynamic_array<MessageIdentifier*>* m_OwnRegistry; // null: the engine's registry
    const TypeRecord* m_ObjectType;
    dynamic_array<uint32_t> m_SupportBits;
    // What classes registered, and what they have after inheritance (the same before a build).
    dynamic_array<ClassTable> m_Registered;
    dynamic_array<ClassTable> m_Tables;
    uint32_t m_MessageCount;
    uint32_t m_MaskMessageCount;
    // Dimensions of the support bits; 0 until the table is built.
    uint32_t m_SupportClassCount;
    uint32_t m_SupportMessageCount;
    bool m_SupportTableBuilt;
};

// The engine's message handler, created on first use (label "Permanent").
MessageHandler& GetMessageHandler();
