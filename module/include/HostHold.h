// Owning holders for what the host library hands out, for the plug-in's code:
// blocks of the host's allocator, the host's mutexes, a critical section, and
// the one scope guard that holds either kind of lock.
//
// Header only, over the host library's exported functions and its inline
// allocator: the plug-in's own, apart from the host's headers, which stay
// free of the standard library for the freestanding builds that include them.
#pragma once

#include <OBSApi.h>

#include <cstddef>
#include <memory>

// Frees a block of the host's allocator (Allocate); the holder of host memory
// is a std::unique_ptr with this deleter.
struct HostFree {
    void operator()(void* block) const { Free(block); }
};

// `count` zero-filled elements from the host's allocator, held until the
// holder goes. For plain bytes and other trivially destructible elements only.
template <class T>
using HostArray = std::unique_ptr<T[], HostFree>;

template <class T>
HostArray<T> AllocateHostArray(size_t count) {
    return HostArray<T>(static_cast<T*>(Allocate(count * sizeof(T))));
}

// The host's re-entrant mutex: created with its holder and closed with it, so
// that it lives exactly as long as what it guards.
class CHostMutex {
public:
    CHostMutex() : m_handle(OSCreateMutex()) {}
    ~CHostMutex() {
        if (m_handle) OSCloseMutex(m_handle);
    }
    CHostMutex(const CHostMutex&) = delete;
    CHostMutex& operator=(const CHostMutex&) = delete;

    void Enter() { OSEnterMutex(m_handle); }
    void Leave() { OSLeaveMutex(m_handle); }

private:
    HANDLE m_handle;
};

// A Windows critical section (re-entrant too), initialised with its holder and
// deleted with it.
class CCriticalSectionLock {
public:
    CCriticalSectionLock() { InitializeCriticalSection(&m_section); }
    ~CCriticalSectionLock() { DeleteCriticalSection(&m_section); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

// Holds a lock (CHostMutex or CCriticalSectionLock) from here to the end of the
// scope, however the scope is left.
template <class Lock>
class CScopedLock {
public:
    explicit CScopedLock(Lock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CScopedLock() { m_lock.Leave(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    Lock& m_lock;
};
