#pragma once
// Small helpers shared by the thread and lock tests.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"

namespace threadtests
{
// Entry for Thread::Run that calls a std::function passed as user data.
inline void* CallFunction(void* userData)
{
    (*static_cast<std::function<void()>*>(userData))();
    return nullptr;
}

// Runs body(index) on `count` engine threads at once and joins them.
inline void RunConcurrently(int count, const std::function<void(int)>& body)
{
    std::vector<std::unique_ptr<Thread>> threads;
    std::vector<std::function<void()>> bodies(count);
    for (int i = 0; i < count; ++i)
    {
        bodies[i] = [&body, i] { body(i); };
        threads.push_back(std::make_unique<Thread>());
        EXPECT_TRUE(threads.back()->Run(CallFunction, &bodies[i]));
    }
    for (auto& thread : threads)
        thread->WaitForExit();
}

// Polls pred for up to timeoutSeconds.
inline bool WaitUntil(const std::function<bool()>& pred, double timeoutSeconds = 10.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Installs a SIGUSR1 handler without SA_RESTART, so blocking calls of a thread that gets
// the signal return EINTR; counts deliveries.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        s_Count.store(0);
        struct sigaction action = {};
        action.sa_handler = [](int) { s_Count.fetch_add(1); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &m_Previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_Previous, nullptr); }

    // Sends the signal to a thread every few milliseconds for the given time.
    static void Pester(pthread_t target, double seconds)
    {
        auto start = std::chrono::steady_clock::now();
        while (SecondsSince(start) < seconds)
        {
            pthread_kill(target, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static int Count() { return s_Count.load(); }

private:
    struct sigaction m_Previous = {};
    static inline std::atomic<int> s_Count{0};
};
} // namespace threadtests
