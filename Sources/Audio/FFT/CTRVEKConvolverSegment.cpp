#include "Audio/FFT/CTRVEKConvolverSegment.h"

#include "Audio/FFT/CTRVEKFFTKernels.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/FFT/CTRVEKRealDFT.h"
#include "Audio/FFT/CTRVEKRealDFTWorkspace.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include <algorithm>

namespace zul {

namespace {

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
}

CTRVEKConvolverNode* CTRVEKConvolverSegment::takeNode()
{
    CTRVEKConvolverNode* node = m_spare.takeHead();
    if (!node) {
        node = new CTRVEKConvolverNode;
        node->context = m_context;
        node->handle = m_context->allocSlot(2 * m_blockSize * 8);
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

void CTRVEKConvolverSegment::multiplyBlock(CTRVEKConvolverNode* input)
{
    const int32_t packed = CTRVEKFFTKernels::packCount(m_bins, m_q);
    CTRVEKConvolverNode* spectrum = m_spectra.head;
    for (CTRVEKConvolverNode* acc = m_accumulators.head; acc; acc = acc->next, spectrum = spectrum->next) {
        const bool fresh = m_bins > acc->binsWritten;
        acc->binsWritten = std::max(acc->binsWritten, m_bins);
        m_context->runKernel3(fresh ? CTRVEKFFTKernels::convmult : CTRVEKFFTKernels::convmultadd, packed, 0.0,
                              acc->handle, input->handle, spectrum->handle);
    }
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
