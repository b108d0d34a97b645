/*
 * Copies script messages into memory the queue owns when they are enqueued, then delivers them as
 * one batch when the queue is drained. Enqueue checks and deep-copies the argument before it takes
 * the mutex; Drain swaps the pending list out, looks up each target, converts the argument and
 * passes the result to the hooks. The hooks are one set shared by all queues and are read at
 * delivery, so entries may be queued before a scripting host is installed. Copying, conversion and
 * destruction each walk the argument tree recursively, the first two with a level that starts at
 * 1.
 */
#include "Runtime/GameCode/SendMessageQueue.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<SendMessageQueue> s_SendMessageQueue(kMemDefault, alignof(SendMessageQueue), "GameCode",
                                                   "SendMessageQueue");
// Every pointer starts out null, so each hook is tested before it is called.
SendMessageHooks s_Hooks = {};

// Element arrays carry their count in a 16-byte header in front of the first element.
const size_t kArrayHeaderSize = 16;

// All-zero bytes mean kind kNone, null pointers and zero counts, a state DestroyArgument accepts,
// so a record can be destroyed whether or not it was ever filled.
SendMessageArgument EmptyArgument()
{
    SendMessageArgument argument;
    memset(&argument, 0, sizeof(argument));
    return argument;
}

// Copies by length, so the source needs no terminator and zero bytes inside it survive. The added
// terminator lets paths and method names be used as C strings. A length of 0 still allocates an
// empty string.
char* CopyText(const char* text, size_t length, MemLabelId label)
{
    char* copy = static_cast<char*>(TEVRA_MALLOC(label, length + 1));
    if (length != 0)
        memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Returns the address just past the header; the block to free starts 16 bytes lower. Three
// elements take 16 + 3 * 48 = 160 bytes. The caller must have limited count to 0 through
// kMaxSendMessageArrayLength, which keeps the size from overflowing. A count of 0 still allocates
// the header and gives a non-null pointer.
SendMessageArgument* AllocateElements(int64_t count, MemLabelId label)
{
    uint8_t* block = static_cast<uint8_t*>(
        TEVRA_MALLOC(label, kArrayHeaderSize + static_cast<size_t>(count) * sizeof(SendMessageArgument)));
    memcpy(block, &count, sizeof(count));
    SendMessageArgument* elements = reinterpret_cast<SendMessageArgument*>(block + kArrayHeaderSize);
    for (int64_t i = 0; i < count; ++i)
        elements[i] = EmptyArgument();
    return elements;
}

// Frees by pointer without looking at the kind and leaves an empty record, so a second call does
// nothing. It must be given arguments made by CopyArgument: the static factories point at the
// caller's memory, which has no count header and does not belong to the queue.
void DestroyArgument(SendMessageArgument& argument, MemLabelId label)
{
    if (argument.string != nullptr)
        TEVRA_FREE(label, argument.string);
    if (argument.elements != nullptr)
    {
        uint8_t* block = reinterpret_cast<uint8_t*>(argument.elements) - kArrayHeaderSize;
        // The count is read from the header, not from elementCount, so the loop covers exactly
        // what was allocated.
        int64_t count = 0;
        memcpy(&count, block, sizeof(count));
        for (int64_t i = count - 1; i >= 0; --i)
            DestroyArgument(argument.elements[i], label);
        TEVRA_FREE(label, block);
    }
    argument = EmptyArgument();
}

// Owned copy of an argument; anything that does not hold together becomes none. Levels
// beyond what conversion delivers are not copied.
SendMessageArgument CopyArgument(const SendMessageArgument& source, int level, MemLabelId label)
{
    SendMessageArgument copy = EmptyArgument();
    // The top argument is level 1, so with a depth limit of 10 the levels 1 to 11 are copied and a
    // value at level 12 becomes none. This also bounds the depth of the recursion.
    if (level > kMaxSendMessageArgumentDepth + 1)
        return copy;
    switch (source.kind)
    {
        case SendMessageArgument::kInteger:
            copy.kind = source.kind;
            copy.intValue = source.intValue;
            break;
        case SendMessageArgument::kFloat:
            copy.kind = source.kind;
            copy.floatValue = source.floatValue;
            break;
        case SendMessageArgument::kString:
        {
            // The kind is set after this check, so a refused string comes back as none. Null text
            // with length 0 passes and becomes an empty string.
            FAIL_IF_V(source.stringLength < 0 || (source.string == nullptr && source.stringLength != 0), copy,
                      "SendMessage string argument with length %lld and %s text is refused",
                      static_cast<long long>(source.stringLength), source.string != nullptr ? "some" : "no");
            copy.kind = source.kind;
            copy.stringLength = source.stringLength;
            copy.string = CopyText(source.string != nullptr ? source.string : "",
                                   static_cast<size_t>(source.stringLength), label);
            break;
        }
        case SendMessageArgument::kArray:
        {
            FAIL_IF_V(source.elementCount < 0 || source.elementCount > kMaxSendMessageArrayLength ||
                          (source.elements == nullptr && source.elementCount != 0),
                      copy, "SendMessage array argument with %lld elements is refused",
                      static_cast<long long>(source.elementCount));
            copy.kind = source.kind;
            copy.elementCount = source.elementCount;
            copy.elements = AllocateElements(source.elementCount, label);
            // A refused element becomes none in its own place, so the array keeps its length and
            // the other elements keep their index.
            for (int64_t i = 0; i < source.elementCount; ++i)
                copy.elements[i] = CopyArgument(source.elements[i], level + 1, label);
            break;
        }
        // kNoneAlternate and unknown kinds all come out as kNone.
        default: break;
    }
    return copy;
}

ScriptingObjectPtr ConvertAt(const SendMessageArgument& argument, int level)
{
    // Level 10 is the last one converted: an array there is still created, but its elements are at
    // level 11 and become null.
    if (level > kMaxSendMessageArgumentDepth)
        return SCRIPTING_NULL;
    switch (argument.kind)
    {
        case SendMessageArgument::kInteger:
            return s_Hooks.createInteger != nullptr ? s_Hooks.createInteger(argument.intValue) : SCRIPTING_NULL;
        case SendMessageArgument::kFloat:
            return s_Hooks.createSingle != nullptr ? s_Hooks.createSingle(argument.floatValue) : SCRIPTING_NULL;
        case SendMessageArgument::kString:
        {
            if (s_Hooks.createString == nullptr || argument.stringLength < 0)
                return SCRIPTING_NULL;
            const char* text = argument.string != nullptr ? argument.string : "";
            // Null text is passed on as an empty string of length 0, whatever stringLength says.
            return s_Hooks.createString(text,
                                        argument.string != nullptr ? static_cast<size_t>(argument.stringLength) : 0);
        }
        case SendMessageArgument::kArray:
        {
            // Callers can convert an argument that never went through CopyArgument, so the count
            // and the pointer are tested here too.
            if (s_Hooks.createObjectArray == nullptr || argument.elementCount < 0 ||
                (argument.elements == nullptr && argument.elementCount != 0))
                return SCRIPTING_NULL;
            const size_t count = static_cast<size_t>(argument.elementCount);
            ScriptingObjectPtr array = s_Hooks.createObjectArray(count);
            // Without setArrayElement the array is returned just as createObjectArray made it.
            if (array == SCRIPTING_NULL || s_Hooks.setArrayElement == nullptr)
                return array;
            for (size_t i = 0; i < count; ++i)
                s_Hooks.setArrayElement(array, i, ConvertAt(argument.elements[i], level + 1));
            return array;
        }
        default: return SCRIPTING_NULL;
    }
}
} // namespace

// --- Arguments ---

SendMessageArgument SendMessageArgument::None()
{
    return EmptyArgument();
}

SendMessageArgument SendMessageArgument::Integer(int32_t value)
{
    SendMessageArgument argument = EmptyArgument();
    argument.kind = kInteger;
    argument.intValue = value;
    return argument;
}

SendMessageArgument SendMessageArgument::Float(float value)
{
    SendMessageArgument argument = EmptyArgument();
    argument.kind = kFloat;
    argument.floatValue = value;
    return argument;
}

// Borrows the text, which must stay valid until Enqueue has copied it. The const_cast only fits
// the field's type; copying reads the text and does not write to it. A negative length is accepted
// here and refused by CopyArgument.
SendMessageArgument SendMessageArgument::String(const char* text, int64_t length)
{
    SendMessageArgument argument = EmptyArgument();
    argument.kind = kString;
    argument.string = const_cast<char*>(text);
    argument.stringLength = length;
    return argument;
}

SendMessageArgument SendMessageArgument::Array(SendMessageArgument* elements, int64_t count)
{
    SendMessageArgument argument = EmptyArgument();
    argument.kind = kArray;
    argument.elements = elements;
    argument.elementCount = count;
    return argument;
}

// --- Queue ---

SendMessageQueue::SendMessageQueue(MemLabelId label) : m_Label(label), m_Messages(label) {}

// Entries still waiting are freed without being delivered. The mutex is not taken, so no other
// thread may be using the queue any more.
SendMessageQueue::~SendMessageQueue()
{
    for (size_t i = m_Messages.size(); i > 0; --i)
        DestroyEntry(m_Messages[i - 1]);
}

// Frees what the entry owns but leaves the record in its list; the caller clears or discards the
// list.
void SendMessageQueue::DestroyEntry(QueuedSendMessage& entry)
{
    if (entry.objectPath != nullptr)
        TEVRA_FREE(m_Label, entry.objectPath);
    if (entry.methodName != nullptr)
        TEVRA_FREE(m_Label, entry.methodName);
    DestroyArgument(entry.argument, m_Label);
    entry.objectPath = nullptr;
    entry.methodName = nullptr;
}

void SendMessageQueue::Enqueue(const char* objectPath, const char* methodName, const SendMessageArgument& argument)
{
    if (objectPath == nullptr)
        objectPath = "";
    if (methodName == nullptr)
        methodName = "";
    QueuedSendMessage entry = {};
    entry.objectPath = CopyText(objectPath, strlen(objectPath), m_Label);
    entry.methodName = CopyText(methodName, strlen(methodName), m_Label);
    entry.argument = CopyArgument(argument, 1, m_Label);
    // The copies are made before locking, so the mutex covers just the append. Drain holds it
    // through the whole delivery, so another thread may wait here until the batch is done.
    Mutex::AutoLock lock(m_Mutex);
    m_Messages.push_back(entry);
}

size_t SendMessageQueue::GetCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

void SendMessageQueue::Drain()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Messages.empty())
        return;
    // The mutex admits this thread again: a script that queues an entry while it is called
    // adds it for the next drain instead of to the list being delivered.
    dynamic_array<QueuedSendMessage> entries(m_Label);
    entries.swap(m_Messages);
    for (const QueuedSendMessage& entry : entries)
    {
        const char* path = entry.objectPath != nullptr ? entry.objectPath : "";
        const char* method = entry.methodName != nullptr ? entry.methodName : "";
        Transform* transform = Transform::FindGameObjectByPath(path);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            ConsolePrintf("SendMessage: object %s not found!\n", path);
            continue;
        }
        // Converting after the lookup means no script value is made for an object that was not
        // found.
        const ScriptingObjectPtr value = ConvertSendMessageArgument(entry.argument);
        const bool received = s_Hooks.sendToScripts != nullptr && s_Hooks.sendToScripts(gameObject, method, value);
        if (!received)
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", path, method);
    }
    // Entries skipped for a missing object are freed here as well, once the whole batch has been
    // handled.
    for (size_t i = entries.size(); i > 0; --i)
        DestroyEntry(entries[i - 1]);
    entries.clear();
}

SendMessageQueue& GetSendMessageQueue()
{
    return *s_SendMessageQueue.Get();
}

void SendMessage(SendMessageQueue& queue)
{
    queue.Drain();
}

// Replaces the whole set. A member left null turns off its own step: without createSingle, for
// example, float arguments arrive as null.
void SetSendMessageHooks(const SendMessageHooks& hooks)
{
    s_Hooks = hooks;
}

const SendMessageHooks& GetSendMessageHooks()
{
    return s_Hooks;
}

ScriptingObjectPtr ConvertSendMessageArgument(const SendMessageArgument& argument)
{
    return ConvertAt(argument, 1);
}
