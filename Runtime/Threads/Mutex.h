#pragma once
// Recursive blocking mutex over POSIX threads. The owning thread may lock it again; every Lock
// needs a matching Unlock.
#include <pthread.h>

class Mutex
{
public:
    // Holds the mutex for the lifetime of the scope.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the mutex was taken (or was already held by the calling thread).
    bool TryLock();
    // Waits until no other thread holds the mutex, without keeping it.
    void BlockUntilUnlocked();

private:
    pthread_mutex_t m_Mutex;
};
