#pragma once
// The notification centre: observers register for a notification name (or for every name) and
// are called, on the posting thread and in the order they registered, for each post.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct NSNotification
{
    const char* name;
    void* object;   // the poster's object, may be null
    void* userInfo; // what the poster hands along, may be null
};

class NSNotificationCenter
{
public:
    typedef void (*Observer)(const NSNotification& notification, void* userData);

    static NSNotificationCenter* defaultCenter();

    // Registers observer for name (null: every name); the token removes it again (never 0).
    uint64_t addObserver(const char* name, Observer observer, void* userData);
    void removeObserver(uint64_t token);
    // Calls the observers of name. Observers added or removed during a post take effect from the
    // next post.
    void postNotificationName(const char* name, void* object, void* userInfo = nullptr);

private:
    struct Entry
    {
        uint64_t token;
        std::string name;
        bool everyName;
        Observer observer;
        void* userData;
    };
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    uint64_t m_NextToken = 1;
};
