// Shared platform objects: counted references, destroyed with the last one on whichever thread
// drops it; dictionaries made from property-list values.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"

namespace
{
class Counted : public NSObject
{
public:
    explicit Counted(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}

protected:
    ~Counted() override { m_Destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_Destroyed;
};
} // namespace

TEST(NSObject, TheLastReleaseDestroysTheObject)
{
    std::atomic<int> destroyed{0};
    NSObject* object = new Counted(destroyed);
    EXPECT_EQ(1u, object->retainCount()) << "the creator's reference";
    EXPECT_EQ(object, object->retain());
    EXPECT_EQ(2u, object->retainCount());
    object->release();
    EXPECT_EQ(1u, object->retainCount());
    EXPECT_EQ(0, destroyed.load());
    object->release();
    EXPECT_EQ(1, destroyed.load());
}

TEST(NSObject, ReferencesDroppedOnManyThreadsDestroyOnce)
{
    constexpr int kThreads = 4;
    constexpr int kReferencesPerThread = 500;
    std::atomic<int> destroyed{0};
    NSObject* object = new Counted(destroyed);
    for (int i = 0; i < kThreads * kReferencesPerThread; ++i)
        object->retain();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < kReferencesPerThread; ++i)
                    object->release();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(1u, object->retainCount());
    object->release();
    EXPECT_EQ(1, destroyed.load());
}

TEST(NSDictionary, HoldsTheEntriesOfADictionaryValueAndNothingOfAnotherKind)
{
    NSPropertyListValue entries;
    entries.Set("alert", NSPropertyListValue::String("Refit done"));
    entries.Set("badge", NSPropertyListValue::Integer(3));
    NSDictionary* dictionary = new NSDictionary(entries);
    EXPECT_EQ(entries, dictionary->contents());
    dictionary->release();

    const NSPropertyListValue notDictionaries[] = {NSPropertyListValue(), NSPropertyListValue::String("alert"),
                                                   NSPropertyListValue::Integer(7)};
    for (const NSPropertyListValue& value : notDictionaries)
    {
        NSDictionary* empty = new NSDictionary(value);
        EXPECT_EQ(NSPropertyListValue::kDictionary, empty->contents().kind);
        EXPECT_TRUE(empty->contents().dictionary.empty());
        empty->release();
    }
}
