#pragma once

// The running steps of a long full pass of the AVX lane runner (four-lane
// vectors, four a pass, two channels, the common form, a way back of four
// steps through a ring of six slots), six at a time, in assembly: x86-64 with
// AVX only, included by BiquadLaneEngine.h where its sixteen vector registers
// hold the pass. Every lane does exactly what LaneRunner::step does, in the
// same order: w0 = (x + na1 w1) + na2 w2, y = (b0 w0 + b1 w1) + b2 w2, so the
// bits are the same.
//
// Why by hand: the compiler's loop kept two copies of the ring and moved the
// histories through the stack (137 loads and 23 stores every six steps), and
// on Zen 4 the loads and stores, not the multiplications, bound the step. Here
// the histories and the last outputs stay in eleven registers, vector 0's b0
// in a twelfth, two steps' samples come in two loads and two steps' outputs
// go out in two stores (126 loads and 12 stores every six steps): 16 static
// bands, 512 frames, AVX, the whole call 7 to 8 % faster (median of paired
// runs).
//
// Registers at the loop's top: ymm0-3 w1 of vectors 0-3, ymm4-7 their w2,
// ymm8-10 the outputs of vectors 0-2 one step back, ymm11 vector 0's b0. Each
// stage (ZUL_STAGE v, x, w1, w2, a, b, b0) leaves its w0 in a and its output in b
// and frees x and w2, so the roles move between registers from step to step;
// the calls below name them (written out by tracking which registers are
// free; the moves at the end put the roles back).

namespace {

// The pass's state and buffers as the asm reads them: taps (b0, b1, b2, na1,
// na2, four vectors each), the histories and outputs (four, four and three
// vectors), the ring (six vectors, of which each step writes and reads the
// low half), the channels' samples from the first step and the output's
// slots of that step.
struct SixStepsAvx {
    const double* taps;
    double* w1;
    double* w2;
    double* y;
    double* ring;
    const double* in[2];
    double* out[2];
};

// Runs sixes x 6 steps; the first step's ring slot is slot 0.
inline void runSixStepsAvx(const SixStepsAvx& s, long sixes)
{
    const double* in0 = s.in[0];
    const double* in1 = s.in[1];
    double* out0 = s.out[0];
    double* out1 = s.out[1];
    __asm__ volatile(
        // Two steps' samples of both channels: lo those of step k, hi those of step k + 1.
        ".macro ZUL_SAMPLES k, lo, hi, t\n"
        "vmovupd (8*\\k)(%[in0]), %%xmm\\t\n"
        "vmovupd (8*\\k)(%[in1]), %%xmm\\hi\n"
        "vunpcklpd %%xmm\\hi, %%xmm\\t, %%xmm\\lo\n"
        "vunpckhpd %%xmm\\hi, %%xmm\\t, %%xmm\\hi\n"
        ".endm\n"
        // Vector 0's input: the samples below what vector 3 put in the ring four steps before.
        ".macro ZUL_FROM_RING slot, x\n"
        "vinsertf128 $1, (32*\\slot)(%[ring]), %%ymm\\x, %%ymm\\x\n"
        ".endm\n"
        // One vector's step: w0 into a, the output into b; b0 is b0's operand (memory, or ymm11 for vector 0).
        ".macro ZUL_STAGE v, x, w1, w2, a, b, b0\n"
        "vmulpd (384+32*\\v)(%[taps]), %%ymm\\w1, %%ymm\\a\n"
        "vaddpd %%ymm\\x, %%ymm\\a, %%ymm\\a\n"
        "vmulpd (512+32*\\v)(%[taps]), %%ymm\\w2, %%ymm\\b\n"
        "vaddpd %%ymm\\b, %%ymm\\a, %%ymm\\a\n"
        "vmulpd \\b0, %%ymm\\a, %%ymm\\b\n"
        "vmulpd (128+32*\\v)(%[taps]), %%ymm\\w1, %%ymm\\x\n"
        "vaddpd %%ymm\\x, %%ymm\\b, %%ymm\\b\n"
        "vmulpd (256+32*\\v)(%[taps]), %%ymm\\w2, %%ymm\\x\n"
        "vaddpd %%ymm\\x, %%ymm\\b, %%ymm\\b\n"
        ".endm\n"
        // Vector 3's lower half, the next group's input four steps on.
        ".macro ZUL_TO_RING slot, y\n"
        "vmovupd %%xmm\\y, (32*\\slot)(%[ring])\n"
        ".endm\n"
        // The top halves of vector 3 of steps k and k + 1: the output's samples of both channels.
        ".macro ZUL_OUTPUTS k, p, c, t\n"
        "vextractf128 $1, %%ymm\\p, %%xmm\\p\n"
        "vextractf128 $1, %%ymm\\c, %%xmm\\c\n"
        "vunpcklpd %%xmm\\c, %%xmm\\p, %%xmm\\t\n"
        "vunpckhpd %%xmm\\c, %%xmm\\p, %%xmm\\p\n"
        "vmovupd %%xmm\\t, (8*\\k)(%[out0])\n"
        "vmovupd %%xmm\\p, (8*\\k)(%[out1])\n"
        ".endm\n"
        "vmovupd 0(%[w1]), %%ymm0\n"
        "vmovupd 32(%[w1]), %%ymm1\n"
        "vmovupd 64(%[w1]), %%ymm2\n"
        "vmovupd 96(%[w1]), %%ymm3\n"
        "vmovupd 0(%[w2]), %%ymm4\n"
        "vmovupd 32(%[w2]), %%ymm5\n"
        "vmovupd 64(%[w2]), %%ymm6\n"
        "vmovupd 96(%[w2]), %%ymm7\n"
        "vmovupd 0(%[y]), %%ymm8\n"
        "vmovupd 32(%[y]), %%ymm9\n"
        "vmovupd 64(%[y]), %%ymm10\n"
        "vmovupd 0(%[taps]), %%ymm11\n"
        "1:\n"
        // step 0
        "ZUL_SAMPLES 0, 15, 14, 13\n"
        "ZUL_FROM_RING 2, 15\n"
        "ZUL_STAGE 0, 15, 0, 4, 13, 12, %%ymm11\n"
        "ZUL_STAGE 1, 8, 1, 5, 4, 15, 32(%[taps])\n"
        "ZUL_STAGE 2, 9, 2, 6, 5, 8, 64(%[taps])\n"
        "ZUL_STAGE 3, 10, 3, 7, 6, 9, 96(%[taps])\n"
        "ZUL_TO_RING 0, 9\n"
        // step 1
        "ZUL_FROM_RING 3, 14\n"
        "ZUL_STAGE 0, 14, 13, 0, 7, 10, %%ymm11\n"
        "ZUL_STAGE 1, 12, 4, 1, 0, 14, 32(%[taps])\n"
        "ZUL_STAGE 2, 15, 5, 2, 1, 12, 64(%[taps])\n"
        "ZUL_STAGE 3, 8, 6, 3, 2, 15, 96(%[taps])\n"
        "ZUL_TO_RING 1, 15\n"
        "ZUL_OUTPUTS 0, 9, 15, 3\n"
        // step 2
        "ZUL_SAMPLES 2, 3, 15, 9\n"
        "ZUL_FROM_RING 4, 3\n"
        "ZUL_STAGE 0, 3, 7, 13, 9, 8, %%ymm11\n"
        "ZUL_STAGE 1, 10, 0, 4, 13, 3, 32(%[taps])\n"
        "ZUL_STAGE 2, 14, 1, 5, 4, 10, 64(%[taps])\n"
        "ZUL_STAGE 3, 12, 2, 6, 5, 14, 96(%[taps])\n"
        "ZUL_TO_RING 2, 14\n"
        // step 3
        "ZUL_FROM_RING 5, 15\n"
        "ZUL_STAGE 0, 15, 9, 7, 6, 12, %%ymm11\n"
        "ZUL_STAGE 1, 8, 13, 0, 7, 15, 32(%[taps])\n"
        "ZUL_STAGE 2, 3, 4, 1, 0, 8, 64(%[taps])\n"
        "ZUL_STAGE 3, 10, 5, 2, 1, 3, 96(%[taps])\n"
        "ZUL_TO_RING 3, 3\n"
        "ZUL_OUTPUTS 2, 14, 3, 2\n"
        // step 4
        "ZUL_SAMPLES 4, 2, 3, 14\n"
        "ZUL_FROM_RING 0, 2\n"
        "ZUL_STAGE 0, 2, 6, 9, 14, 10, %%ymm11\n"
        "ZUL_STAGE 1, 12, 7, 13, 9, 2, 32(%[taps])\n"
        "ZUL_STAGE 2, 15, 0, 4, 13, 12, 64(%[taps])\n"
        "ZUL_STAGE 3, 8, 1, 5, 4, 15, 96(%[taps])\n"
        "ZUL_TO_RING 4, 15\n"
        // step 5
        "ZUL_FROM_RING 1, 3\n"
        "ZUL_STAGE 0, 3, 14, 6, 5, 8, %%ymm11\n"
        "ZUL_STAGE 1, 10, 9, 7, 6, 3, 32(%[taps])\n"
        "ZUL_STAGE 2, 2, 13, 0, 7, 10, 64(%[taps])\n"
        "ZUL_STAGE 3, 12, 4, 1, 0, 2, 96(%[taps])\n"
        "ZUL_TO_RING 5, 2\n"
        "ZUL_OUTPUTS 4, 15, 2, 1\n"
        // the registers back in their roles
        "vmovapd %%ymm6, %%ymm1\n"
        "vmovapd %%ymm7, %%ymm2\n"
        "vmovapd %%ymm13, %%ymm6\n"
        "vmovapd %%ymm4, %%ymm7\n"
        "vmovapd %%ymm14, %%ymm4\n"
        "vmovapd %%ymm5, %%ymm12\n"
        "vmovapd %%ymm9, %%ymm5\n"
        "vmovapd %%ymm3, %%ymm9\n"
        "vmovapd %%ymm0, %%ymm3\n"
        "vmovapd %%ymm12, %%ymm0\n"
        "add $48, %[in0]\n"
        "add $48, %[in1]\n"
        "add $48, %[out0]\n"
        "add $48, %[out1]\n"
        "dec %[sixes]\n"
        "jnz 1b\n"
        "vmovupd %%ymm0, 0(%[w1])\n"
        "vmovupd %%ymm1, 32(%[w1])\n"
        "vmovupd %%ymm2, 64(%[w1])\n"
        "vmovupd %%ymm3, 96(%[w1])\n"
        "vmovupd %%ymm4, 0(%[w2])\n"
        "vmovupd %%ymm5, 32(%[w2])\n"
        "vmovupd %%ymm6, 64(%[w2])\n"
        "vmovupd %%ymm7, 96(%[w2])\n"
        "vmovupd %%ymm8, 0(%[y])\n"
        "vmovupd %%ymm9, 32(%[y])\n"
        "vmovupd %%ymm10, 64(%[y])\n"
        ".purgem ZUL_SAMPLES\n"
        ".purgem ZUL_FROM_RING\n"
        ".purgem ZUL_STAGE\n"
        ".purgem ZUL_TO_RING\n"
        ".purgem ZUL_OUTPUTS\n"
        : [in0] "+r"(in0), [in1] "+r"(in1), [out0] "+r"(out0), [out1] "+r"(out1), [sixes] "+r"(sixes)
        : [taps] "r"(s.taps), [w1] "r"(s.w1), [w2] "r"(s.w2), [y] "r"(s.y), [ring] "r"(s.ring)
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15", "memory", "cc");
}

} // namespace
