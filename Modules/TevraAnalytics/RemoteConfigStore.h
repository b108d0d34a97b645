#pragma once
// The remote configuration as the analytics service last loaded it: the document's top-level
// members as typed entries, a hash that tells a changed document from the same one loaded
// again, and the parties to tell. Per-key callbacks learn whether their key is present and get
// the reader over the document to read their section; update callbacks hear of every load.
// Shared by reference count between the service and its section readers.
//
//   RemoteConfigStore* store = RemoteConfigStore::Create();
//   store->RegisterKeyCallback("prefs", &OnPrefs, this);        // OnPrefs(this, key, reader, fromNetwork, present)
//   RemoteConfigStore::ApplyConfig(store, text, true, true, 200);
//   RemoteConfigStore::Release(store);
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CallbackArray.h"

class JSONRead;

struct ConfigEntry
{
    enum Kind : int32_t
    {
        kNone = 0,       // null or unsupported
        kInt32 = 1,      // fits a signed 32-bit value
        kInt64 = 2,      // fits an unsigned 32-bit or a signed 64-bit value, not a signed 32-bit one
        kUInt64 = 3,     // fits only an unsigned 64-bit value
        kDouble = 4,
        kBool = 5,
        kString = 6,
        kArray = 7,      // every element of one kind
        kMixedArray = 8, // elements of differing kinds
        kObject = 9,
    };
    Kind kind = kNone;
    int32_t intValue = 0;
    uint64_t int64Bits = 0; // kinds 2 and 3: the same bits
    double doubleValue = 0;
    bool boolValue = false;
    core::string text;
    std::vector<ConfigEntry> array;
    std::map<core::string, ConfigEntry> object;
};

typedef std::map<core::string, ConfigEntry> ConfigValues;

class RemoteConfigStore
{
public:
    // (key, reader over the document, fromNetwork, present)
    typedef CallbackArrayN<const char*, JSONRead&, bool, bool> KeyCallbacks;
    typedef CallbackArray BeforeRequestCallbacks;
    // (fromNetwork, changed, responseCode)
    typedef CallbackArrayN<bool, bool, int32_t> UpdateCallbacks;

    // A new store holding one reference.
    static RemoteConfigStore* Create();
    static void Retain(RemoteConfigStore* store);
    // The release that drops the last reference frees the store.
    static void Release(RemoteConfigStore* store);

    // Hashes the text when loaded; a text unlike the last one replaces the values and runs the
    // per-key callbacks (under the mutex). The update callbacks run on every call.
    static void ApplyConfig(RemoteConfigStore* store, const core::string& text, bool fromNetwork, bool loaded,
                            int32_t responseCode);

    // The per-key lists are run by the worker that applies documents: adding and removing take
    // the store's mutex (a callback may remove itself while it runs).
    void RegisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function, void* userData);
    void UnregisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function,
                               void* userData);
    BeforeRequestCallbacks& GetBeforeRequestCallbacks() { return m_BeforeRequest; }
    UpdateCallbacks& GetUpdateCallbacks() { return m_Update; }

    // The next load counts as changed.
    void ClearContentHash();
    bool WasLastFromNetwork() const { return m_FromNetwork.load(std::memory_order_acquire); }
    // Readers of the values hold the mutex while they read.
    Mutex& GetMutex() { return m_Mutex; }
    const ConfigValues& GetValues() const { return m_Values; }
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

    // Made by Create and destroyed by the last Release only.
    RemoteConfigStore() = default;
    ~RemoteConfigStore() = default;
    RemoteConfigStore(const RemoteConfigStore&) = delete;
    RemoteConfigStore& operator=(const RemoteConfigStore&) = delete;

private:
    void ParseAndNotify(const core::string& text, bool fromNetwork);

    std::map<core::string, KeyCallbacks*> m_KeyCallbacks;
    BeforeRequestCallbacks m_BeforeRequest;
    UpdateCallbacks m_Update;
    uint64_t m_ContentHash[2] = {0, 0};
    ConfigValues m_Values;
    std::atomic<int32_t> m_References{1};
    Mutex m_Mutex;
    std::atomic<bool> m_FromNetwork{false};
};

// The entry of the key, or null.
const ConfigEntry* FindEntry(const ConfigValues& values, const core::string& key);
// The member map of the key's entry when it is an object, else null.
const ConfigValues* FindObject(const ConfigValues& values, const core::string& key);
