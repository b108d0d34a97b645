/*
 * Turns configuration texts into typed entries and tells the registered parties. ApplyConfig
 * hashes a loaded text, and only a text with a new hash goes through ParseAndNotify, which
 * replaces the values and runs the key callbacks under the mutex. The update callbacks follow
 * without that lock. Key callbacks therefore run before the update callbacks for the same
 * document.
 */
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include <cstring>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Converts one JSON value, with nested objects and arrays by recursion. JSON null matches no
// branch and stays kNone. Numbers take the first kind that fits: 5 is kInt32, 3000000000 is
// kInt64, 10000000000000000000 is kUInt64 and 1.5 is kDouble.
ConfigEntry ConvertConfigValue(const JSONValue& value)
{
    ConfigEntry entry;
    if (value.IsNumber())
    {
        // The reader's own classification, narrowest first.
        if (value.IsInt())
        {
            entry.kind = ConfigEntry::kInt32;
            entry.intValue = value.GetInt();
        }
        else if (value.IsUint() || value.IsInt64())
        {
            entry.kind = ConfigEntry::kInt64;
            // Negative values are kept as their two's complement bits, so readers must cast back
            // to signed for this kind.
            entry.int64Bits = value.IsInt64() ? static_cast<uint64_t>(value.GetInt64()) : value.GetUint();
        }
        else if (value.IsUint64())
        {
            entry.kind = ConfigEntry::kUInt64;
            entry.int64Bits = value.GetUint64();
        }
        else
        {
            entry.kind = ConfigEntry::kDouble;
            entry.doubleValue = value.GetDouble();
        }
    }
    else if (value.IsBool())
    {
        entry.kind = ConfigEntry::kBool;
        entry.boolValue = value.IsTrue();
    }
    else if (value.IsString())
    {
        entry.kind = ConfigEntry::kString;
        // Up to the first zero byte, as a C string would end.
        entry.text.assign(value.GetString(), strnlen(value.GetString(), value.GetStringLength()));
    }
    else if (value.IsObject())
    {
        entry.kind = ConfigEntry::kObject;
        // A name that occurs twice keeps its last value, since the assignment overwrites the
        // earlier entry.
        for (JSONValue::ConstMemberIterator it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            entry.object[core::string(it->name.GetString(), it->name.GetStringLength())] = ConvertConfigValue(it->value);
    }
    else if (value.IsArray())
    {
        entry.kind = ConfigEntry::kArray;
        entry.array.reserve(value.Size());
        for (JSONValue::ConstValueIterator it = value.Begin(); it != value.End(); ++it)
        {
            entry.array.push_back(ConvertConfigValue(*it));
            // Comparing with the first element is enough to find any difference, and the mixed
            // kind is never set back. Number widths count as kinds: [1, 2] is kArray, but [1,
            // 3000000000] is kMixedArray. An empty array stays kArray.
            if (entry.array.back().kind != entry.array.front().kind)
                entry.kind = ConfigEntry::kMixedArray;
        }
    }
    return entry;
}
} // namespace

RemoteConfigStore* RemoteConfigStore::Create()
{
    return TEVRA_NEW(RemoteConfigStore, kMemCloudService)();
}

void RemoteConfigStore::Retain(RemoteConfigStore* store)
{
    FAIL_IF(store == nullptr, "Retaining a null remote configuration store");
    // Relaxed order is enough because the caller must already have a reference that keeps the
    // store alive.
    store->m_References.fetch_add(1, std::memory_order_relaxed);
}

void RemoteConfigStore::Release(RemoteConfigStore* store)
{
    if (store == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The acquire
    // and release order makes the other owners' earlier writes visible before the store is freed.
    if (store->m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The map holds plain pointers that the store owns, and the defaulted destructor would not
    // free them.
    for (std::map<core::string, KeyCallbacks*>::value_type& entry : store->m_KeyCallbacks)
        TEVRA_DELETE(entry.second, kMemCloudService);
    TEVRA_DELETE(store, kMemCloudService);
}

void RemoteConfigStore::RegisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function,
                                            void* userData)
{
    Mutex::AutoLock lock(m_Mutex);
    // A new key gets a null slot from the map, which is filled with a list on its first
    // registration.
    KeyCallbacks*& callbacks = m_KeyCallbacks[key];
    if (callbacks == nullptr)
        callbacks = TEVRA_NEW(KeyCallbacks, kMemCloudService)();
    callbacks->Register(function, userData);
}

void RemoteConfigStore::UnregisterKeyCallback(const core::string& key,
                                              KeyCallbacks::FunctionTypeWithUserData function, void* userData)
{
    Mutex::AutoLock lock(m_Mutex);
    std::map<core::string, KeyCallbacks*>::iterator found = m_KeyCallbacks.find(key);
    // The list stays in the map even when it becomes empty, because ParseAndNotify may be invoking
    // it when a callback removes itself.
    if (found != m_KeyCallbacks.end())
        found->second->Unregister(function, userData);
}

void RemoteConfigStore::ClearContentHash()
{
    Mutex::AutoLock lock(m_Mutex);
    m_ContentHash[0] = m_ContentHash[1] = 0;
}

// Applying the same text twice with code 200 from the network reports (true, true, 200) and then
// (true, false, 200). A failed load leaves the hash and values alone and reports no change.
void RemoteConfigStore::ApplyConfig(RemoteConfigStore* store, const core::string& text, bool fromNetwork, bool loaded,
                                    int32_t responseCode)
{
    FAIL_IF(store == nullptr, "Applying a remote configuration to no store");
    bool changed = false;
    if (loaded)
    {
        // Hash128 reads these two words as seeds before writing the result, so they need the same
        // start on each call for equal texts to match.
        uint64_t hash[2] = {0, 0};
        SpookyHash::Hash128(text.data(), text.size(), &hash[0], &hash[1]);
        bool differs;
        {
            Mutex::AutoLock lock(store->m_Mutex);
            differs = hash[0] != store->m_ContentHash[0] || hash[1] != store->m_ContentHash[1];
            if (differs)
            {
                store->m_ContentHash[0] = hash[0];
                store->m_ContentHash[1] = hash[1];
            }
        }
        if (differs)
        {
            store->ParseAndNotify(text, fromNetwork);
            changed = true;
        }
    }
    store->m_Update.Invoke(fromNetwork, changed, responseCode);
}

void RemoteConfigStore::ParseAndNotify(const core::string& text, bool fromNetwork)
{
    // Set before the key callbacks run, since subscriptions read it from there through
    // WasLastFromNetwork.
    m_FromNetwork.store(fromNetwork, std::memory_order_release);
    // Parsed before the mutex is taken, so readers of the old values are not held up by it. The
    // reader must live until the last callback returns.
    JSONRead reader(text.c_str(), kTransferNoOptions, kMemCloudService);
    const JSONValue& root = reader.GetDocument();
    Mutex::AutoLock lock(m_Mutex);
    // This frees the maps that subscriptions point at. They fetch new pointers in the callbacks
    // below, before the mutex is released. A root that is no object leaves the values empty.
    m_Values.clear();
    if (root.IsObject())
    {
        for (JSONValue::ConstMemberIterator it = root.MemberBegin(); it != root.MemberEnd(); ++it)
            m_Values[core::string(it->name.GetString(), it->name.GetStringLength())] = ConvertConfigValue(it->value);
    }
    // Keys missing from the document are called too, with present false, so that their owners can
    // drop old pointers.
    for (std::map<core::string, KeyCallbacks*>::value_type& entry : m_KeyCallbacks)
    {
        const bool present = m_Values.find(entry.first) != m_Values.end();
        entry.second->Invoke(entry.first.c_str(), reader, fromNetwork, present);
    }
}

// The result points into the map and is valid only until that entry is removed or the values are
// cleared.
const ConfigEntry* FindEntry(const ConfigValues& values, const core::string& key)
{
    ConfigValues::const_iterator found = values.find(key);
    return found != values.end() ? &found->second : nullptr;
}

const ConfigValues* FindObject(const ConfigValues& values, const core::string& key)
{
    const ConfigEntry* entry = FindEntry(values, key);
    return entry != nullptr && entry->kind == ConfigEntry::kObject ? &entry->object : nullptr;
}
