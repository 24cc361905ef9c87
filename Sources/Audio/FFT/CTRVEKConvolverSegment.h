#pragma once

#include "Audio/FFT/CTRVEKConvolverNode.h"
#include "Audio/FFT/CTRVEKFrameworkAllocated.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;
class CTRVEKRealDFT;
class CTRVEKRealDFTWorkspace;
struct CTRVEKImpulseSource;
struct CTRVEKKernel;

// One segment of a partitioned convolution: N partitions of P = 2^q impulse
// samples, run as a uniformly partitioned overlap-save convolver with a
// frequency-domain delay line. The FFT input is laid out as the current block
// followed by the previous one; block m + 1 of the output is the first half of
// the inverse transform of sum_i (input spectrum of block m - i) x (partition
// i), i.e. the convolution with this segment's part of the impulse response,
// delayed by P. The first segment writes the output, the others add to it.
class CTRVEKConvolverSegment : public CTRVEKFrameworkAllocated {
public:
    // Reads the next N P samples of the source (zero-padded where it ends) and
    // transforms the partitions; set-ups come from the context's pool.
    CTRVEKConvolverSegment(CTRVEKContext& context, int q, int partitions, bool first, CTRVEKImpulseSource& source);
    // Gives the set-up back to the pool and frees nodes and slots.
    ~CTRVEKConvolverSegment();
    CTRVEKConvolverSegment(const CTRVEKConvolverSegment&) = delete;
    CTRVEKConvolverSegment& operator=(const CTRVEKConvolverSegment&) = delete;

    // Once after set-up: the first input value x0 stands for all earlier
    // input, so the output starts at its steady value x0 times the sum of the
    // impulse response, with no transient.
    void start(int32_t in);
    // Makes the next start prime the segment again from that block's first
    // input value, dropping its history and pending output.
    void setStartFlag() { m_started = true; }
    void process(int32_t in, int32_t out, int32_t count);

    int blockOrder() const { return m_q; }
    int blockSize() const { return m_blockSize; }
    int partitionCount() const { return m_partitions; }
    const CTRVEKRealDFT* dft() const { return m_dft; }

private:
    CTRVEKContext* m_context;
    const CTRVEKKernel* m_writeKernel;
    int32_t m_q;
    int32_t m_blockSize;
    int32_t m_partitions;
    int32_t m_bins;
    bool m_started;
    bool m_dcPrimingArmed;
    CTRVEKRealDFT* m_dft;
    CTRVEKRealDFTWorkspace* m_pool;
    int32_t m_firstInputScaled; // A = 2P x0, the spectrum of constant earlier input
    int32_t m_steadyOutput;     // S = x0 times the sum of the impulse response
    int32_t m_dcSum;            // sum of the partitions' bin 0
    int32_t m_collector;        // the previous input block
    CTRVEKConvolverNode* m_filling;
    CTRVEKConvolverNode* m_output;
    int32_t m_leftInBlock;
    CTRVEKConvolverNodeList m_accumulators; // head = next output block
    CTRVEKConvolverNodeList m_spectra;      // partition spectra in impulse order
    CTRVEKConvolverNodeList m_spare;
    // The operands of one block's products, gathered from the node lists.
    const double** m_productSpectra;
    double** m_productOutputs;
    bool* m_productAccumulate;

    CTRVEKConvolverNode* takeNode();
    void freeNode(CTRVEKConvolverNode* node);
    void loadPartition(CTRVEKConvolverNode* node, CTRVEKImpulseSource& source);
    void multiplyBlock(CTRVEKConvolverNode* input);
    void primeWithEarlierInput();
    void nextOutputBlock();
    void runKernel1(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t handle);
};

} // namespace zul
