#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zul::test {

// Guard zones beside a block that a routine reads or writes: sentinels before
// and after it, checked untouched after the call, so that a runner that
// writes past its block (a vector's tail, one sample too many, a lane of the
// channel before) fails where comparing the block alone would pass. Each
// zone holds a vector and more of the widest runner's lanes; the sentinels
// differ from zone to zone and from block to block, so that a copy that runs
// on into the next block's zone is seen too.
struct GuardZones {
    static constexpr int32_t kSamples = 16;

    // A new salt for the next block's sentinels.
    static uint32_t nextSalt()
    {
        static std::atomic<uint32_t> salt{1};
        return salt.fetch_add(1, std::memory_order_relaxed);
    }

    // The sentinel at position i of a zone (before: zone 0, after: zone 1): a
    // finite double's bits, cut to the element's size for narrower types.
    template <class T> static T sentinel(uint32_t salt, int zone, int32_t i)
    {
        const uint64_t bits = 0x4E5A000000000000ull ^ (uint64_t(salt) << 24) ^ (uint64_t(zone) << 20) ^
                              (uint64_t(i) * 0x10001ull) ^ 0x5A5Au;
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Fills the zones before and after the count elements at block.
    template <class T> static void fill(T* block, size_t count, uint32_t salt)
    {
        for (int32_t i = 0; i < kSamples; ++i) {
            block[i - kSamples] = sentinel<T>(salt, 0, i);
            block[count + i] = sentinel<T>(salt, 1, i);
        }
    }

    // Whether both zones beside the count elements at block hold their sentinels still.
    template <class T> static ::testing::AssertionResult check(const T* block, size_t count, uint32_t salt)
    {
        for (int zone = 0; zone < 2; ++zone)
            for (int32_t i = 0; i < kSamples; ++i) {
                const T want = sentinel<T>(salt, zone, i);
                const T* at = zone == 0 ? block - kSamples + i : block + count + i;
                if (std::memcmp(at, &want, sizeof want) != 0)
                    return ::testing::AssertionFailure()
                           << "written "
                           << (zone == 0 ? std::to_string(kSamples - i) + " before" : std::to_string(i + 1) + " past")
                           << " the end of a block of " << count;
            }
        return ::testing::AssertionSuccess();
    }
};

// A block of elements between guard zones, in place of a vector handed to a routine.
template <class T> class GuardedBlock {
public:
    explicit GuardedBlock(size_t count, T fill = T()) : GuardedBlock(std::vector<T>(count, fill)) {}
    explicit GuardedBlock(const std::vector<T>& values)
        : m_all(values.size() + 2 * GuardZones::kSamples), m_count(values.size()), m_salt(GuardZones::nextSalt())
    {
        std::copy(values.begin(), values.end(), data());
        GuardZones::fill(data(), m_count, m_salt);
    }

    T* data() { return m_all.data() + GuardZones::kSamples; }
    const T* data() const { return m_all.data() + GuardZones::kSamples; }
    size_t size() const { return m_count; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    std::vector<T> values() const { return std::vector<T>(data(), data() + m_count); }
    // New contents, the zones as they were.
    void assign(const std::vector<T>& values)
    {
        m_count = values.size();
        m_all.assign(m_count + 2 * GuardZones::kSamples, T());
        std::copy(values.begin(), values.end(), data());
        GuardZones::fill(data(), m_count, m_salt);
    }
    ::testing::AssertionResult guardsIntact() const { return GuardZones::check(data(), m_count, m_salt); }

private:
    std::vector<T> m_all;
    size_t m_count;
    uint32_t m_salt;
};

} // namespace zul::test
