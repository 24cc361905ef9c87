#include "Audio/Processes/CAudioProcessLineHeap.h"

#include <algorithm>

namespace zul {

namespace {

std::align_val_t lineAligned(std::align_val_t alignment)
{
    return std::max(alignment, std::align_val_t(CAudioProcessLineHeap::kCacheLine));
}

} // namespace

void* CAudioProcessLineHeap::operator new(size_t size)
{
    return ::operator new(size, std::align_val_t(kCacheLine));
}

void* CAudioProcessLineHeap::operator new(size_t size, std::align_val_t alignment)
{
    return ::operator new(size, lineAligned(alignment));
}

void CAudioProcessLineHeap::operator delete(void* object) noexcept
{
    ::operator delete(object, std::align_val_t(kCacheLine));
}

void CAudioProcessLineHeap::operator delete(void* object, std::align_val_t alignment) noexcept
{
    ::operator delete(object, lineAligned(alignment));
}

} // namespace zul
