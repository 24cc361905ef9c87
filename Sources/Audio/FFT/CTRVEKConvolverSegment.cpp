#include "Audio/FFT/CTRVEKConvolverSegment.h"

#include "Audio/FFT/CTRVEKFFTKernels.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/FFT/CTRVEKRealDFT.h"
#include "Audio/FFT/CTRVEKRealDFTWorkspace.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Core/Allocator.h"

#include <algorithm>
#include <new>

namespace zul {

namespace {

// Large buffers come page-aligned from the heap, so the nodes' buffers would
// all start at one offset within a page; the products and transforms, which
// walk several nodes at the same position, would then keep hitting the same
// cache sets and falsely wait on each other's stores. Each node starts at an
// offset of its own, a multiple of a cache line chosen by its slot number.
constexpr int32_t kNodeStaggerLines = 64;
constexpr int32_t kCacheLineBytes = 64;

int32_t at(int32_t handle, int32_t samples)
{
    return CTRVEKBufferHandle::advance(handle, samples);
}

} // namespace

CTRVEKConvolverSegment::CTRVEKConvolverSegment(CTRVEKContext& context, int q, int partitions, bool first,
                                               CTRVEKImpulseSource& source)
    : m_context(&context), m_writeKernel(first ? &CTRVEKSignalKernels::copy : &CTRVEKSignalKernels::add2i), m_q(q),
      m_blockSize(1 << q), m_partitions(partitions), m_bins((1 << q) + 1), m_started(false), m_dcPrimingArmed(false),
      m_pool(&CTRVEKRealDFTWorkspace::of(context))
{
    // One block for the three operand arrays of the products, pointers first.
    void* operands = allocBlock(uint32_t(std::max(partitions, 1)) * uint32_t(2 * sizeof(double*) + sizeof(bool)));
    if (!operands)
        throw std::bad_alloc();
    m_productSpectra = static_cast<const double**>(operands);
    m_productOutputs = static_cast<double**>(operands) + partitions;
    m_productAccumulate = reinterpret_cast<bool*>(m_productOutputs + partitions);
    m_dft = m_pool->acquire(q + 1);
    m_collector = context.allocSlot(m_blockSize * 8);
    m_filling = takeNode();
    m_output = takeNode();
    m_firstInputScaled = context.allocSlot(8);
    m_steadyOutput = context.allocSlot(8);
    m_dcSum = context.allocSlot(8);
    runKernel1(CTRVEKSignalKernels::fill0, 1, 0.0, m_dcSum);
    for (int i = 0; i < partitions; ++i) {
        CTRVEKConvolverNode* spectrum = takeNode();
        loadPartition(spectrum, source);
        m_dft->forward(spectrum->handle);
        context.runKernel2(CTRVEKSignalKernels::add2i, 1, 0.0, m_dcSum, spectrum->handle);
        m_spectra.append(spectrum);
        m_accumulators.append(takeNode());
    }
    m_started = true;
}

CTRVEKConvolverSegment::~CTRVEKConvolverSegment()
{
    m_pool->giveBack(m_dft);
    for (CTRVEKConvolverNodeList* list : {&m_accumulators, &m_spectra, &m_spare})
        while (CTRVEKConvolverNode* node = list->takeHead())
            freeNode(node);
    freeNode(m_filling);
    freeNode(m_output);
    for (int32_t slot : {m_collector, m_firstInputScaled, m_steadyOutput, m_dcSum})
        m_context->releaseSlot(slot);
    freeBlock(m_productSpectra);
}

CTRVEKConvolverNode* CTRVEKConvolverSegment::takeNode()
{
    CTRVEKConvolverNode* node = m_spare.takeHead();
    if (!node) {
        node = new CTRVEKConvolverNode;
        node->context = m_context;
        const int32_t slot = m_context->allocSlot(2 * m_blockSize * 8 + kNodeStaggerLines * kCacheLineBytes);
        const int32_t stagger = (slot % kNodeStaggerLines) * kCacheLineBytes;
        node->handle = slot < 0 ? slot : slot | (stagger << CTRVEKBufferHandle::kOffsetShift);
    }
    node->binsWritten = 0;
    return node;
}

void CTRVEKConvolverSegment::freeNode(CTRVEKConvolverNode* node)
{
    m_context->releaseSlot(node->handle);
    delete node;
}

// The next P impulse samples into the first half, scaled by 1/(2P) so that the
// unnormalised inverse transform gives the convolution at unit gain; zeros
// where the impulse response ends and in the second half.
void CTRVEKConvolverSegment::loadPartition(CTRVEKConvolverNode* node, CTRVEKImpulseSource& source)
{
    int32_t filled = 0;
    while (filled < m_blockSize && source.chunk) {
        const CTRVEKImpulseChunk& chunk = *source.chunk;
        const int32_t n = std::min(m_blockSize - filled, chunk.count - source.position);
        m_context->runKernel2(CTRVEKSignalKernels::mulc, n, m_dft->inverseSize(), at(node->handle, filled),
                              at(chunk.handle, source.position));
        filled += n;
        source.position += n;
        if (source.position >= chunk.count) {
            source.chunk = chunk.next;
            source.position = 0;
        }
    }
    runKernel1(CTRVEKSignalKernels::fill0, 2 * m_blockSize - filled, 0.0, at(node->handle, filled));
}

void CTRVEKConvolverSegment::start(int32_t in)
{
    if (!m_started)
        return;
    m_context->runKernel2(CTRVEKSignalKernels::mulc, 1, 1.0 / m_dft->inverseSize(), m_firstInputScaled, in);
    m_context->runKernel3(CTRVEKSignalKernels::mul2, 1, 0.0, m_steadyOutput, m_firstInputScaled, m_dcSum);
    m_leftInBlock = m_blockSize;
    m_context->runKernel2(CTRVEKSignalKernels::filld, m_blockSize, 0.0, m_collector, in);
    m_context->runKernel2(CTRVEKSignalKernels::filld, m_blockSize, 0.0, m_output->handle, m_steadyOutput);
    for (CTRVEKConvolverNode* node = m_accumulators.head; node; node = node->next)
        node->binsWritten = 0;
    m_dcPrimingArmed = true;
    m_started = false;
}

// Input blocks and output blocks share their boundaries: when an input block
// is complete, its spectrum goes into every accumulator and the head
// accumulator becomes the next output block at once.
void CTRVEKConvolverSegment::process(int32_t in, int32_t out, int32_t count)
{
    while (count > 0) {
        const int32_t g = std::min(count, m_leftInBlock);
        const int32_t position = m_blockSize - m_leftInBlock;
        m_context->runKernel3(CTRVEKFFTKernels::convacquire, CTRVEKFFTKernels::packCount(g, m_q), 1.0,
                              at(m_filling->handle, position), at(m_collector, position), in);
        m_context->runKernel2(*m_writeKernel, g, 0.0, out, at(m_output->handle, position));
        m_leftInBlock -= g;
        if (m_leftInBlock == 0) {
            CTRVEKConvolverNode* input = m_filling;
            m_filling = takeNode();
            m_dft->forward(input->handle);
            multiplyBlock(input);
            m_spare.append(input);
            nextOutputBlock();
            m_leftInBlock = m_blockSize;
        }
        in = at(in, g);
        out = at(out, g);
        count -= g;
    }
}

// Every accumulator receives its partition's product with the input spectrum:
// the first contribution since the accumulator was emptied overwrites, the
// others add. All of them in one pass over the input spectrum, with the
// arithmetic of TRVEK_convmult and TRVEK_convmultadd over all bins; a pair
// whose buffer the context could not provide is left out, as its job would be.
void CTRVEKConvolverSegment::multiplyBlock(CTRVEKConvolverNode* input)
{
    int count = 0;
    CTRVEKConvolverNode* spectrum = m_spectra.head;
    for (CTRVEKConvolverNode* acc = m_accumulators.head; acc; acc = acc->next, spectrum = spectrum->next) {
        const bool accumulate = acc->binsWritten >= m_bins;
        acc->binsWritten = m_bins;
        if (acc->handle < 0 || spectrum->handle < 0)
            continue;
        m_productSpectra[count] = m_context->slotSamples(spectrum->handle);
        m_productOutputs[count] = m_context->slotSamples(acc->handle);
        m_productAccumulate[count] = accumulate;
        ++count;
    }
    if (input->handle >= 0 && count > 0)
        CTRVEKFFTKernels::multiplyEach(m_context->slotSamples(input->handle), m_productSpectra, m_productOutputs,
                                       m_productAccumulate, count, m_q);
    if (m_dcPrimingArmed)
        primeWithEarlierInput();
}

// The constant input x0 assumed before the start has the spectrum A at bin 0
// only; accumulator i still lacks its products with the partitions j > i.
void CTRVEKConvolverSegment::primeWithEarlierInput()
{
    m_dcPrimingArmed = false;
    int i = 0;
    for (CTRVEKConvolverNode* acc = m_accumulators.head; acc; acc = acc->next, ++i) {
        int j = 0;
        for (CTRVEKConvolverNode* spectrum = m_spectra.head; spectrum; spectrum = spectrum->next, ++j)
            if (j > i)
                m_context->runKernel3(CTRVEKSignalKernels::mul2addi, 1, 0.0, acc->handle, spectrum->handle,
                                      m_firstInputScaled);
    }
}

void CTRVEKConvolverSegment::nextOutputBlock()
{
    m_spare.append(m_output);
    m_output = m_accumulators.takeHead();
    m_accumulators.append(takeNode());
    if (m_output->binsWritten > 0)
        m_dft->inverse(m_output->handle);
    else
        m_context->runKernel2(CTRVEKSignalKernels::filld, m_blockSize, 0.0, m_output->handle, m_steadyOutput);
}

void CTRVEKConvolverSegment::runKernel1(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t handle)
{
    CTRVEKJob* job = m_context->newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = parameter;
    m_context->setArg(job, 0, handle);
    m_context->runJob(job);
}

} // namespace zul
