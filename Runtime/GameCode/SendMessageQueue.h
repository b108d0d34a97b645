#pragma once
// A queue of deferred script calls addressed by name: each entry names a game object by its
// hierarchy path and a script method, and carries one argument. The player loop drains the
// queue once per frame ("PostLateUpdate/ProcessWebSendMessages"): every entry is delivered to
// the scripts of the named game object, then the queue is emptied.
//
//   SendMessageArgument argument = SendMessageArgument::Integer(3);
//   GetSendMessageQueue().Enqueue("/Menu/Score", "SetScore", argument);   // any thread
//   SendMessage(GetSendMessageQueue());                                  // main thread, per frame
//
// Entries may come from outside the process (web pages), so every count and length is checked
// when an entry is copied in.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class GameObject;

// One argument: none, an integer, a float, a string or an array of arguments. In a queued
// entry the string and the elements are owned by the entry; elements are allocated with a
// leading element count.
struct SendMessageArgument
{
    enum Kind : int32_t
    {
        kNone = 0,
        kNoneAlternate = 1,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    int32_t kind;
    int32_t intValue;
    float floatValue;
    int64_t stringLength;
    char* string;
    int64_t elementCount;
    SendMessageArgument* elements;

    // Arguments that point at the caller's own data, for Enqueue to copy.
    static SendMessageArgument None();
    static SendMessageArgument Integer(int32_t value);
    static SendMessageArgument Float(float value);
    static SendMessageArgument String(const char* text, int64_t length);
    static SendMessageArgument Array(SendMessageArgument* elements, int64_t count);
};
static_assert(sizeof(SendMessageArgument) == 48, "the argument record is 48 bytes");

struct QueuedSendMessage
{
    void* reserved0;
    char* objectPath; // owned
    void* reserved1;
    char* methodName; // owned
    SendMessageArgument argument;
};
static_assert(sizeof(QueuedSendMessage) == 80, "the queued entry is 80 bytes");

// Arrays nested deeper than this convert to null; copies keep one level more, so that the null
// is delivered where the deeper value was.
inline constexpr int kMaxSendMessageArgumentDepth = 10;
// Most elements one array argument may have.
inline constexpr int64_t kMaxSendMessageArrayLength = 1 << 20;

class SendMessageQueue
{
public:
    explicit SendMessageQueue(MemLabelId label = kMemDefault);
    ~SendMessageQueue();
    SendMessageQueue(const SendMessageQueue&) = delete;
    SendMessageQueue& operator=(const SendMessageQueue&) = delete;

    // Appends an entry with owned copies of both names and of the argument (null names count as
    // empty). Safe from any thread; an entry added while the queue is being drained waits for
    // the next drain.
    void Enqueue(const char* objectPath, const char* methodName, const SendMessageArgument& argument);
    size_t GetCount() const;

    // Delivers every entry in order and empties the queue (see SendMessage).
    void Drain();

private:
    void DestroyEntry(QueuedSendMessage& entry);

    MemLabelId m_Label;
    mutable Mutex m_Mutex;
    dynamic_array<QueuedSendMessage> m_Messages;
};

// The global queue, created on first call.
SendMessageQueue& GetSendMessageQueue();

// The drain: under the queue's mutex, for each entry in order, finds the game object by its
// hierarchy path (Transform::FindGameObjectByPath: a leading "/" makes it absolute, only active
// objects are found) and asks the scripting host to call the method on its scripts with the
// converted argument. A path that names no active game object prints "SendMessage: object %s
// not found!"; a found object whose scripts do not take the method (or any object while no
// scripting host is installed) prints "SendMessage: object %s does not have receiver for
// function %s!". Then every entry is destroyed.
void SendMessage(SendMessageQueue& queue);

// What the queue needs of the scripting host. Until it is installed no script value is made and
// no script receives a message.
struct SendMessageHooks
{
    // Calls the method on every script of the game object that has it; true when one did.
    bool (*sendToScripts)(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value);
    // Script values.
    ScriptingObjectPtr (*createInteger)(int32_t value);
    ScriptingObjectPtr (*createSingle)(float value);
    ScriptingObjectPtr (*createString)(const char* bytes, size_t length);
    ScriptingObjectPtr (*createObjectArray)(size_t count);
    void (*setArrayElement)(ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element);
};
void SetSendMessageHooks(const SendMessageHooks& hooks);
const SendMessageHooks& GetSendMessageHooks();

// The script value of an argument: none gives null, an integer a boxed integer, a float a
// boxed single, a string a script string, an array a script object array of the converted
// elements. Values nested deeper than kMaxSendMessageArgumentDepth give null.
ScriptingObjectPtr ConvertSendMessageArgument(const SendMessageArgument& argument);
