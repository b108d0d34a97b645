#pragma once
// Start-up and shutdown registration without a central list: every translation unit links
// nodes from its static initialiser, and the runtime walks them once the memory manager exists
// (RunStartupCallbacks) and at engine shutdown (RunShutdownCallbacks).
//
//   static void InitFoo(void*) { ... }
//   static void CleanupFoo(void*) { ... }
//   static StaticCallbackNode s_FooNode(InitFoo, CleanupFoo, 0);
//
// A node that is a static object unlinks itself when the process exits (its destructor). A node
// that lives in other memory is unlinked by its destructor too, or earlier with Unregister.
#include <atomic>
#include <cstddef>
#include <cstdint>

typedef void (*StaticCallbackFunc)(void* userData);

// Orders used across the engine; lower runs first at start-up and last at shutdown.
enum StaticCallbackOrder : int32_t
{
    kStaticCallbackOrderLast = -1000000, // cleanup-only nodes that must be torn down after everything else
    kStaticCallbackOrderEarly = -1,
    kStaticCallbackOrderDefault = 0,
    kStaticCallbackOrderAfterDefaults = 1,
};

class StaticCallbackList;
struct MemLabelId;

struct StaticCallbackNode
{
    int32_t order = 0;
    void* userData = nullptr;
    StaticCallbackFunc init = nullptr;
    StaticCallbackFunc cleanup = nullptr;
    bool initialised = false;
    StaticCallbackNode* next = nullptr;
    StaticCallbackNode* previous = nullptr;
    StaticCallbackList* list = nullptr; // the list the node is linked into, null when unlinked

    constexpr StaticCallbackNode() = default;
    // Registers at once in the global list; meant for static objects.
    StaticCallbackNode(StaticCallbackFunc initFunc, StaticCallbackFunc cleanupFunc, int32_t callbackOrder = 0,
                       void* data = nullptr);
    ~StaticCallbackNode();
    StaticCallbackNode(const StaticCallbackNode&) = delete;
    StaticCallbackNode& operator=(const StaticCallbackNode&) = delete;

    // Fills the node, clears `initialised` and links it at the head of the global list. A node
    // that is already linked somewhere is unlinked first, so it is never in a list twice.
    static void Register(StaticCallbackNode* node, StaticCallbackFunc init, StaticCallbackFunc cleanup, int32_t order,
                         void* userData);
    // Unlinks the node from its list; a node that is not linked is left alone.
    static void Unregister(StaticCallbackNode* node);

    bool IsRegistered() const;
};

// A list of nodes with its start-up and shutdown walks. The engine has one (the global list that
// the free functions below use); tests build their own to exercise the walks in isolation.
class StaticCallbackList
{
public:
    constexpr StaticCallbackList() = default;
    StaticCallbackList(const StaticCallbackList&) = delete;
    StaticCallbackList& operator=(const StaticCallbackList&) = delete;

    void Register(StaticCallbackNode* node, StaticCallbackFunc init, StaticCallbackFunc cleanup, int32_t order,
                  void* userData);
    void Unregister(StaticCallbackNode* node);

    // In ascending order (ties by node address, lower first), runs the init callback of every
    // node whose init has not run yet and marks it initialised. Nodes registered since an
    // earlier run are picked up; a node's init never runs twice.
    void RunStartup();
    // Runs the cleanup callbacks of the initialised nodes in exact reverse of the start-up
    // order and clears their flags.
    void RunShutdown();

    StaticCallbackNode* GetHead() const { return m_Head; }

private:
    friend struct StaticCallbackNode;
    void Lock();
    void Unlock();
    void UnlinkUnlocked(StaticCallbackNode* node);
    StaticCallbackNode** CollectSorted(MemLabelId label, size_t& count);

    StaticCallbackNode* m_Head = nullptr;
    std::atomic<bool> m_Lock{false};
};

StaticCallbackList& GetStaticCallbackList();

// The walks over the global list: start-up by the one-time runtime initialisation (and again by
// the module registry), shutdown by engine shutdown.
void RunStartupCallbacks();
void RunShutdownCallbacks();
