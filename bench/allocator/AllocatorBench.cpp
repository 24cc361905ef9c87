// Allocation and release of size-class blocks by the framework allocator,
// against the C runtime's malloc and free measured in the same run. Each
// iteration is one allocate/free pair; "Batch" cases hold 64 blocks at once
// so that the free lists (and malloc's caches) see real push and pop depth.
#include "Core/Allocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Framework {
    static void* alloc(uint32_t size) { return zul::allocBlock(size); }
    static void release(void* block) { zul::freeBlock(block); }
};

struct System {
    static void* alloc(uint32_t size) { return std::malloc(size); }
    static void release(void* block) { std::free(block); }
};

template <class Heap> void pair(benchmark::State& state)
{
    uint32_t size = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        void* block = Heap::alloc(size);
        benchmark::DoNotOptimize(block);
        Heap::release(block);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Heap> void batch(benchmark::State& state)
{
    const int kHeld = 64;
    uint32_t size = static_cast<uint32_t>(state.range(0));
    void* blocks[kHeld];
    for (auto _ : state) {
        for (int i = 0; i < kHeld; ++i)
            blocks[i] = Heap::alloc(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kHeld; ++i)
            Heap::release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kHeld);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int size : {16, 64, 256, 1024, 4080})
        b->Arg(size);
}

} // namespace

BENCHMARK_TEMPLATE(pair, Framework)->Apply(sizes)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(pair, System)->Apply(sizes)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(batch, Framework)->Apply(sizes)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(batch, System)->Apply(sizes)->Threads(1)->Threads(4);

BENCHMARK_MAIN();
