#pragma once

#include "Audio/Filters/CFIRDesignBasis.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

// The design bases that every instance of the process shares, most recently
// used first. The lock is held only to search and relink the list (a bounded
// number of key comparisons), never while a basis is computed: a thread that
// misses computes the new basis outside it, so no audio thread waits for
// another one's computation. When two threads compute the same new key at
// once, the first to list its basis wins and the other takes that one.
//
// The list is bounded in count and in bytes (a basis of a long filter at a
// high rate holds tens of megabytes); the least recently used bases go first.
// A basis taken out of the list lives on while a user still holds it.
class CFIRDesignCache {
public:
    static constexpr int32_t kMaxBases = 16;
    static constexpr uint64_t kMaxBytes = uint64_t(96) << 20;

    explicit CFIRDesignCache(int32_t maxBases = kMaxBases, uint64_t maxBytes = kMaxBytes);
    ~CFIRDesignCache();
    CFIRDesignCache(const CFIRDesignCache&) = delete;
    CFIRDesignCache& operator=(const CFIRDesignCache&) = delete;

    // The process-wide cache, made on first use and destroyed when the
    // library is unloaded.
    static CFIRDesignCache& shared();

    // The basis of the key, with one reference for the caller (give it back
    // with CFIRDesignBasis::release): the listed one when there is one, else
    // a new one. Null for an invalid key or when memory ran out.
    CFIRDesignBasis* acquire(const CFIRDesignKey& key);

    int32_t count();
    uint64_t bytes();

    // Called on a miss after the lock is released and before the basis is
    // computed (tests hold a computation there).
    using MissObserver = void (*)(void* context, const CFIRDesignKey& key);
    void setMissObserver(MissObserver observer, void* context);
    // Whether the list lock is free right now (tests).
    bool isLockFree();

private:
    CFIRDesignBasis* findAndTouch(const CFIRDesignKey& key);
    void insertFront(CFIRDesignBasis* basis);
    CFIRDesignBasis* takeOverflow();

    CCriticalSection m_lock;
    CFIRDesignBasis* m_head = nullptr;
    int32_t m_count = 0;
    uint64_t m_bytes = 0;
    int32_t m_maxBases;
    uint64_t m_maxBytes;
    MissObserver m_observer = nullptr;
    void* m_observerContext = nullptr;
};

} // namespace zul
