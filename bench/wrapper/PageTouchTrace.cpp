#include "PageTouchTrace.h"

#include "Audio/Processes/CAudioGraphArena.h"
#include "Core/Allocator.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kLine = 64;
constexpr size_t kMaxAccesses = size_t(4) << 20;
constexpr int kMaxRanges = 1024;
constexpr unsigned long long kTrapFlag = 0x100;
constexpr unsigned long long kWriteFault = 0x2;

struct Access {
    uintptr_t address;
    uintptr_t instruction;
    bool write;
};

struct Range {
    uintptr_t begin, end;
};

// A range taken away and the access it is given back with.
struct TakenRange {
    uintptr_t begin, end;
    int access;
};

// What the fault and trap handlers read and write, on pages of its own that
// are never taken away; the accesses in a mapping made before the pages are.
struct alignas(4096) TraceState {
    TakenRange ranges[kMaxRanges];
    int rangeCount;
    uintptr_t stepped[8];
    int steppedCount;
    Access* accesses;
    size_t accessCount;
    bool overflowed;
    bool running;
    struct sigaction previousFault, previousTrap;
    // Where malloc's main heap lies, for the blocks that hold an access.
    Range heap;
    uintptr_t programBase;
};
TraceState g_trace;

// The access the range holding address is given back with; 0 when none holds it.
int takenAccess(uintptr_t address)
{
    for (int i = 0; i < g_trace.rangeCount; ++i)
        if (address >= g_trace.ranges[i].begin && address < g_trace.ranges[i].end)
            return g_trace.ranges[i].access;
    return 0;
}

// The system call itself, not libc's entry: reaching that reads the
// program's own import table, whose page may be taken away.
void protect(uintptr_t begin, uintptr_t end, int access)
{
    if (end <= begin)
        return;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(long(SYS_mprotect)), "D"(begin), "S"(end - begin), "d"(long(access))
                 : "rcx", "r11", "memory");
}

// Records the access, gives its page back and steps the instruction once.
void onFault(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    auto* registers = &static_cast<ucontext_t*>(context)->uc_mcontext;
    const int access = takenAccess(address);
    if (access == 0 || g_trace.steppedCount == 8) {
        sigaction(signal, &g_trace.previousFault, nullptr);
        return;
    }
    if (g_trace.accessCount < kMaxAccesses)
        g_trace.accesses[g_trace.accessCount++] = {address, static_cast<uintptr_t>(registers->gregs[REG_RIP]),
                                                   (registers->gregs[REG_ERR] & kWriteFault) != 0};
    else
        g_trace.overflowed = true;
    const uintptr_t page = address & ~(kPage - 1);
    protect(page, page + kPage, access);
    g_trace.stepped[g_trace.steppedCount++] = page;
    registers->gregs[REG_EFL] |= kTrapFlag;
}

// The stepped instruction ran: its pages are taken away again.
void onTrap(int, siginfo_t*, void* context)
{
    for (int i = 0; i < g_trace.steppedCount; ++i)
        protect(g_trace.stepped[i], g_trace.stepped[i] + kPage, PROT_NONE);
    g_trace.steppedCount = 0;
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
}

void addRange(uintptr_t begin, uintptr_t end, int access)
{
    if (end > begin && g_trace.rangeCount < kMaxRanges)
        g_trace.ranges[g_trace.rangeCount++] = {begin, end, access};
}

uintptr_t pageDown(uintptr_t a)
{
    return a & ~(kPage - 1);
}

uintptr_t pageUp(uintptr_t a)
{
    return (a + kPage - 1) & ~(kPage - 1);
}

// The private mappings that hold the program's data: the heap, anonymous
// ones, the program's own writable and read-only data (its tables, virtual
// tables, import table: shared by every instance); not the stack nor the
// libraries'.
bool readRanges()
{
    char program[PATH_MAX] = {};
    if (readlink("/proc/self/exe", program, sizeof(program) - 1) <= 0)
        return false;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    const Range own = {pageDown(reinterpret_cast<uintptr_t>(&g_trace)),
                       pageUp(reinterpret_cast<uintptr_t>(&g_trace + 1))};
    const Range accesses = {reinterpret_cast<uintptr_t>(g_trace.accesses),
                            pageUp(reinterpret_cast<uintptr_t>(g_trace.accesses + kMaxAccesses))};
    // Static thread storage lies below the thread pointer, the thread's
    // record above it; the handlers may read either.
    const uintptr_t thread = reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
    const Range threadArea = {pageDown(thread) - 16 * kPage, pageDown(thread) + 2 * kPage};
    char line[PATH_MAX + 128];
    while (std::fgets(line, sizeof(line), maps)) {
        unsigned long begin = 0, end = 0, offset = 0;
        char perms[8] = {}, path[PATH_MAX] = {};
        if (std::sscanf(line, "%lx-%lx %7s %lx %*s %*s %4095[^\n]", &begin, &end, perms, &offset, path) < 4)
            continue;
        const std::string name = path;
        if (name == program && offset == 0)
            g_trace.programBase = begin;
        const bool writable = std::strcmp(perms, "rw-p") == 0;
        const bool programData = name == program && std::strcmp(perms, "r--p") == 0 && offset > 0;
        if (!programData && (!writable || !(name.empty() || name == "[heap]" || name == program)))
            continue;
        if (name == "[heap]")
            g_trace.heap = {begin, end};
        // Pieces between the trace's own pages and the thread's area.
        const Range holes[] = {own, accesses, threadArea};
        Range pieces[8] = {{begin, end}};
        int pieceCount = 1;
        for (const Range& hole : holes) {
            Range next[8];
            int nextCount = 0;
            for (int i = 0; i < pieceCount; ++i) {
                const Range p = pieces[i];
                if (hole.end <= p.begin || hole.begin >= p.end) {
                    next[nextCount++] = p;
                    continue;
                }
                if (hole.begin > p.begin)
                    next[nextCount++] = {p.begin, hole.begin};
                if (hole.end < p.end)
                    next[nextCount++] = {hole.end, p.end};
            }
            std::memcpy(pieces, next, sizeof(next));
            pieceCount = nextCount;
        }
        for (int i = 0; i < pieceCount; ++i)
            addRange(pieces[i].begin, pieces[i].end, writable ? PROT_READ | PROT_WRITE : PROT_READ);
    }
    std::fclose(maps);
    return g_trace.rangeCount > 0;
}

// The block of malloc's main heap that holds address: its user area.
Range mallocBlockOf(uintptr_t address)
{
    uintptr_t chunk = g_trace.heap.begin;
    while (chunk + 16 <= g_trace.heap.end) {
        const uintptr_t size = *reinterpret_cast<const uintptr_t*>(chunk + 8) & ~uintptr_t(7);
        if (size == 0)
            break;
        if (address >= chunk + 16 && address < chunk + size)
            return {chunk + 16, chunk + size};
        chunk += size;
    }
    return {0, 0};
}

// The graph record of an instance's arena region (CAudioGraphArena) that holds
// address: a region starts with its previous region, its size and the bytes
// carved, then blocks of a header line (its size in lines in its second last
// word) and the record. Null when block is no region or address in no record.
Range arenaRecordOf(uintptr_t address, Range block)
{
    const auto* head = reinterpret_cast<const uintptr_t*>(block.begin);
    const uintptr_t bytes = head[1], used = head[2];
    if (block.begin % kLine || bytes != zul::CAudioGraphArena::kRegionBytes || bytes > block.end - block.begin ||
        used > bytes)
        return {0, 0};
    for (uintptr_t at = block.begin + kLine; at < block.begin + used;) {
        const uintptr_t lines = reinterpret_cast<const uintptr_t*>(at)[kLine / sizeof(uintptr_t) - 2];
        if (lines < 2 || at + lines * kLine > block.begin + used)
            return {0, 0};
        if (address >= at + kLine && address < at + lines * kLine)
            return {at + kLine, at + lines * kLine};
        at += lines * kLine;
    }
    return {0, 0};
}

// The framework allocator's object within a malloc block: a large block past
// its marker bytes, or the pool block of a chunk whose blocks all carry its
// class; the malloc block itself otherwise. kind names which.
Range objectOf(uintptr_t address, Range block, const char*& kind)
{
    auto* bytes = reinterpret_cast<uint8_t*>(block.begin);
    bool marked = block.end - block.begin > 16;
    for (uint8_t i = 0; marked && i < 8; ++i)
        marked = bytes[i] == i;
    if (marked) {
        kind = "large";
        return {reinterpret_cast<uintptr_t>(zul::alignedBlockStart(bytes)), block.end};
    }
    if (const Range record = arenaRecordOf(address, block); record.begin) {
        kind = "arena";
        return record;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(zul::alignedBlockStart(bytes + sizeof(void*) - 4));
    const int sizeClass = reinterpret_cast<const uint8_t*>(first)[-1];
    if (first < block.end && sizeClass < zul::kSmallBlockClassCount) {
        const uintptr_t stride = 16 * uintptr_t(sizeClass) + 24;
        bool pool = true;
        uintptr_t b = first;
        for (; pool && b + stride <= block.end; b += stride)
            pool = reinterpret_cast<const uint8_t*>(b)[-1] == sizeClass;
        if (pool && b > first && address >= first) {
            kind = "pool";
            const uintptr_t start = first + (address - first) / stride * stride;
            return {start, start + zul::classBlockSize(sizeClass)};
        }
    }
    kind = "malloc";
    return block;
}

} // namespace

bool PageTouchTrace::start()
{
    if (g_trace.running)
        return false;
    if (!g_trace.accesses) {
        void* buffer = mmap(nullptr, kMaxAccesses * sizeof(Access), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (buffer == MAP_FAILED)
            return false;
        g_trace.accesses = static_cast<Access*>(buffer);
    }
    g_trace.rangeCount = 0;
    g_trace.accessCount = 0;
    g_trace.overflowed = false;
    if (!readRanges())
        return false;
    struct sigaction fault = {}, trap = {};
    fault.sa_sigaction = onFault;
    fault.sa_flags = SA_SIGINFO | SA_NODEFER;
    trap.sa_sigaction = onTrap;
    trap.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &fault, &g_trace.previousFault);
    sigaction(SIGTRAP, &trap, &g_trace.previousTrap);
    g_trace.running = true;
    for (int i = 0; i < g_trace.rangeCount; ++i)
        protect(g_trace.ranges[i].begin, g_trace.ranges[i].end, PROT_NONE);
    return true;
}

void PageTouchTrace::stop()
{
    if (!g_trace.running)
        return;
    for (int i = 0; i < g_trace.rangeCount; ++i)
        protect(g_trace.ranges[i].begin, g_trace.ranges[i].end, g_trace.ranges[i].access);
    g_trace.running = false;
    sigaction(SIGSEGV, &g_trace.previousFault, nullptr);
    sigaction(SIGTRAP, &g_trace.previousTrap, nullptr);
}

// One line per access: its address, instruction (from the program's load
// address), read or write, and the object that holds it (start, size, kind,
// its first word and the word at its first line past its start: a
// polymorphic object's table names its type).
void PageTouchTrace::write(FILE* out)
{
    std::fprintf(out, "base %lx\n", static_cast<unsigned long>(g_trace.programBase));
    if (g_trace.overflowed)
        std::fprintf(out, "overflowed %zu\n", kMaxAccesses);
    std::map<uintptr_t, std::pair<Range, const char*>> objectByLine;
    for (size_t i = 0; i < g_trace.accessCount; ++i) {
        const Access& a = g_trace.accesses[i];
        const uintptr_t line = a.address & ~(kLine - 1);
        auto found = objectByLine.find(line);
        if (found == objectByLine.end()) {
            const Range block = mallocBlockOf(a.address);
            const char* kind = "mapping";
            const Range object = block.begin ? objectOf(a.address, block, kind) : Range{0, 0};
            found = objectByLine.emplace(line, std::make_pair(object, kind)).first;
        }
        const Range object = found->second.first;
        const uintptr_t firstWord = object.begin ? *reinterpret_cast<const uintptr_t*>(object.begin) : 0;
        // A graph record starts at the first line past its block's start (CAudioProcessLineBlock).
        const uintptr_t lineStart = (object.begin + kLine) & ~(kLine - 1);
        const uintptr_t lineWord =
            object.begin && lineStart < object.end ? *reinterpret_cast<const uintptr_t*>(lineStart) : 0;
        std::fprintf(out, "touch %lx %lx %c %lx %lu %s %lx %lx\n", static_cast<unsigned long>(a.address),
                     static_cast<unsigned long>(a.instruction - g_trace.programBase), a.write ? 'w' : 'r',
                     static_cast<unsigned long>(object.begin), static_cast<unsigned long>(object.end - object.begin),
                     found->second.second, static_cast<unsigned long>(firstWord - g_trace.programBase),
                     static_cast<unsigned long>(lineWord - g_trace.programBase));
    }
}
