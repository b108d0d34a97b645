#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TevraAnalytics/RemoteConfigStore.h"

namespace
{
struct ConfigStoreHeard
{
    std::vector<std::string> lines;
    RemoteConfigStore* store = nullptr;
    bool unregisterSelf = false;
};

void ConfigStoreOnKey(void* userData, const char* key, JSONRead& reader, bool fromNetwork, bool present)
{
    ConfigStoreHeard* heard = static_cast<ConfigStoreHeard*>(userData);
    std::string line = std::string(key) + (present ? " present" : " absent") + (fromNetwork ? " network" : " cache");
    if (present)
    {
        int32_t value = -1;
        reader.Transfer(value, key);
        line += " " + std::to_string(value);
    }
    heard->lines.push_back(line);
    if (heard->unregisterSelf)
        heard->store->UnregisterKeyCallback(key, &ConfigStoreOnKey, userData);
}

void ConfigStoreOnUpdate(void* userData, bool fromNetwork, bool changed, int32_t response)
{
    static_cast<ConfigStoreHeard*>(userData)->lines.push_back(std::string("update ") + (fromNetwork ? "network " : "cache ") +
                                                              (changed ? "changed " : "same ") + std::to_string(response));
}

class RemoteConfigStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Store = RemoteConfigStore::Create();
        m_Heard.store = m_Store;
        m_Store->GetUpdateCallbacks().Register(&ConfigStoreOnUpdate, &m_Heard);
    }
    void TearDown() override { RemoteConfigStore::Release(m_Store); }
    const ConfigEntry& Entry(const char* key)
    {
        const ConfigEntry* entry = FindEntry(m_Store->GetValues(), key);
        EXPECT_NE(nullptr, entry) << key;
        static const ConfigEntry none;
        return entry != nullptr ? *entry : none;
    }
    RemoteConfigStore* m_Store = nullptr;
    ConfigStoreHeard m_Heard;
};
} // namespace

TEST_F(RemoteConfigStoreTest, EntriesTakeTheKindOfTheirValue)
{
    RemoteConfigStore::ApplyConfig(m_Store,
                                   "{\"small\":-5,\"u32\":4294967295,\"big\":18446744073709551615,\"neg64\":-4294967296,"
                                   "\"real\":1.5,\"flag\":true,\"text\":\"a\\u0000b\",\"same\":[1,2],\"mixed\":[1,\"a\"],"
                                   "\"empty\":[],\"object\":{\"x\":1,\"x\":\"later\"},\"nothing\":null,\"small\":7}",
                                   true, true, 200);
    struct KindCase
    {
        const char* key;
        ConfigEntry::Kind kind;
    };
    const KindCase kinds[] = {
        {"small", ConfigEntry::kInt32},   {"u32", ConfigEntry::kInt64},   {"big", ConfigEntry::kUInt64},
        {"neg64", ConfigEntry::kInt64},   {"real", ConfigEntry::kDouble}, {"flag", ConfigEntry::kBool},
        {"text", ConfigEntry::kString},   {"same", ConfigEntry::kArray},  {"mixed", ConfigEntry::kMixedArray},
        {"empty", ConfigEntry::kArray},   {"object", ConfigEntry::kObject}, {"nothing", ConfigEntry::kNone},
    };
    for (const KindCase& test : kinds)
        EXPECT_EQ(test.kind, Entry(test.key).kind) << test.key;
    EXPECT_EQ(7, Entry("small").intValue); // the later member wins
    EXPECT_EQ(4294967295u, Entry("u32").int64Bits);
    EXPECT_EQ(18446744073709551615u, Entry("big").int64Bits);
    EXPECT_EQ(1.5, Entry("real").doubleValue);
    EXPECT_EQ("a", Entry("text").text);
    ASSERT_NE(nullptr, FindObject(m_Store->GetValues(), "object"));
    EXPECT_EQ(ConfigEntry::kString, FindObject(m_Store->GetValues(), "object")->at("x").kind);
    EXPECT_EQ(nullptr, FindObject(m_Store->GetValues(), "flag"));
    EXPECT_EQ(nullptr, FindEntry(m_Store->GetValues(), "missing"));
}

TEST_F(RemoteConfigStoreTest, TheSameTextTwiceIsNotChangedAndKeyCallbacksHearOnlyChanges)
{
    m_Store->RegisterKeyCallback("b", &ConfigStoreOnKey, &m_Heard);
    m_Store->RegisterKeyCallback("a", &ConfigStoreOnKey, &m_Heard);
    RemoteConfigStore::ApplyConfig(m_Store, "{\"a\":1}", true, true, 200);
    RemoteConfigStore::ApplyConfig(m_Store, "{\"a\":1}", true, true, 304);
    RemoteConfigStore::ApplyConfig(m_Store, "", false, false, -1); // nothing loaded
    RemoteConfigStore::ApplyConfig(m_Store, "[1,2]", false, true, 0);
    m_Store->ClearContentHash();
    RemoteConfigStore::ApplyConfig(m_Store, "[1,2]", false, true, 0);
    const std::vector<std::string> expected = {
        "a present network 1", "b absent network", "update network changed 200", "update network same 304",
        "update cache same -1", "a absent cache", "b absent cache", "update cache changed 0",
        "a absent cache", "b absent cache", "update cache changed 0"};
    EXPECT_EQ(expected, m_Heard.lines);
    EXPECT_TRUE(m_Store->GetValues().empty());
}

TEST_F(RemoteConfigStoreTest, ACallbackMayRemoveItselfWhileTheWorkerRunsIt)
{
    m_Heard.unregisterSelf = true;
    m_Store->RegisterKeyCallback("a", &ConfigStoreOnKey, &m_Heard);
    // Documents are applied on the dispatcher's worker.
    std::thread worker([this] { RemoteConfigStore::ApplyConfig(m_Store, "{\"a\":3}", true, true, 200); });
    worker.join();
    RemoteConfigStore::ApplyConfig(m_Store, "{\"a\":4}", true, true, 200);
    const std::vector<std::string> expected = {"a present network 3", "update network changed 200",
                                               "update network changed 200"};
    EXPECT_EQ(expected, m_Heard.lines);
}

TEST(RemoteConfigStoreReferences, TheLastReleaseFreesTheStore)
{
    RemoteConfigStore* store = RemoteConfigStore::Create();
    RemoteConfigStore::Retain(store);
    EXPECT_EQ(2, store->GetReferenceCount());
    RemoteConfigStore::Release(store);
    EXPECT_EQ(1, store->GetReferenceCount());
    RemoteConfigStore::Release(store); // ASan reports the store if this one does not free it
}

TEST_F(RemoteConfigStoreTest, KeysComeAndGoWhileTheWorkerAppliesDocuments)
{
    ConfigStoreHeard other;
    std::thread worker(
        [this]
        {
            for (int i = 0; i < 200; ++i)
                RemoteConfigStore::ApplyConfig(m_Store, ("{\"a\":" + std::to_string(i) + "}").c_str(), true, true, 200);
        });
    for (int i = 0; i < 200; ++i)
    {
        const core::string key = ("k" + std::to_string(i % 7)).c_str();
        m_Store->RegisterKeyCallback(key, &ConfigStoreOnKey, &other);
        m_Store->UnregisterKeyCallback(key, &ConfigStoreOnKey, &other);
    }
    worker.join();
    EXPECT_EQ(200u, m_Heard.lines.size()); // one update each
}
