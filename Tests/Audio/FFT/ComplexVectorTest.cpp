/*
 * Checks products of complex arrays stored as alternating real and imaginary doubles, where a
 * length counts complex values, not doubles. One test calls CComplexVector with products worked
 * out by hand; the others call the function tables that variants() lists and compare them with the
 * SSE2 table. Those comparisons are exact, so a table that fuses or reorders the arithmetic can
 * fail even when only the rounding differs.
 */
#include "Audio/FFT/Primitives/CComplexVector.h"
#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/FFT/Primitives/ComplexVectorOps.h"

#include "Audio/FFT/RandomValues.h"
#include "Audio/Kernels/GuardZones.h"

#include <gtest/gtest.h>

#include <vector>

using zul::CComplexVector;
using zul::ComplexVectorOps;

using zul::test::randomValues;

namespace {

// The variants this processor runs; the first is the baseline every other one
// must match to the last bit.
std::vector<const ComplexVectorOps*> variants()
{
    std::vector<const ComplexVectorOps*> v = {&zul::kComplexVectorSse2};
    // The AVX table is called only where the processor has AVX, as its instructions would fault
    // elsewhere.
    if (zul::CSignalRunners::has(zul::CSignalRunners::kComplexVector, zul::CSignalRunners::kAvx))
        v.push_back(&zul::kComplexVectorAvx);
    return v;
}

TEST(ComplexVector, MultiplyAndMultiplyAddOnInterleavedValues)
{
    const std::vector<double> a = {1, 2, -3, 0.5, 0, -1};
    const std::vector<double> b = {3, -4, 2, 2, 7, 0.25};
    const std::vector<double> product = {11, 2, -7, -5, 0.25, -7}; // (1+2i)(3-4i), (-3+.5i)(2+2i), (-i)(7+.25i)
    std::vector<double> out(6, 99.0);
    CComplexVector::multiply(a.data(), b.data(), out.data(), 3);
    EXPECT_EQ(out, product);

    std::vector<double> acc = {1, 1, 1, 1, 1, 1};
    CComplexVector::multiplyAdd(a.data(), b.data(), acc.data(), 2); // the third value stays
    EXPECT_EQ(acc, (std::vector<double>{12, 3, -6, -4, 1, 1}));

    // The output is also the first input here, so both parts of a value must be read before either
    // is overwritten.
    std::vector<double> inPlace = a;
    CComplexVector::multiply(inPlace.data(), b.data(), inPlace.data(), 3);
    EXPECT_EQ(inPlace, product);
}

// Every variant rounds every product as the baseline does, for lengths around
// the vector widths and blocks, so that the variant a processor picks changes
// no result.
TEST(ComplexVector, VariantsAgreeToTheLastBit)
{
    const ComplexVectorOps& base = zul::kComplexVectorSse2;
    for (const ComplexVectorOps* ops : variants()) {
        for (int length : {0, 1, 2, 3, 5, 8, 9, 16, 17, 31}) {
            const std::vector<double> a = randomValues(2 * length, 1u + length), b = randomValues(2 * length, 99u);
            const std::vector<double> start = randomValues(2 * length, 7u);
            zul::test::GuardedBlock<double> want(size_t(2 * length)), got(size_t(2 * length));
            base.multiply(a.data(), b.data(), want.data(), length);
            ops->multiply(a.data(), b.data(), got.data(), length);
            EXPECT_EQ(got.values(), want.values()) << "multiply, length " << length;
            EXPECT_TRUE(got.guardsIntact() && want.guardsIntact()) << "multiply, length " << length;
            // multiplyAdd reads its destination, so both blocks restart from the same values
            // rather than from the products above.
            want.assign(start);
            got.assign(start);
            base.multiplyAdd(a.data(), b.data(), want.data(), length);
            ops->multiplyAdd(a.data(), b.data(), got.data(), length);
            EXPECT_EQ(got.values(), want.values()) << "multiplyAdd, length " << length;
            EXPECT_TRUE(got.guardsIntact() && want.guardsIntact()) << "multiplyAdd, length " << length;
        }
    }
}

// multiplyEach gives each destination exactly what multiply or multiplyAdd
// would, over its range only, whatever the mix of overwritten and accumulated
// destinations.
TEST(ComplexVector, MultiplyEachMatchesSeparateProducts)
{
    struct Case {
        int count, first, length;
    };
    // Includes no destinations at all, an empty range, and ranges that start past the first value.
    const Case cases[] = {{0, 0, 5}, {1, 0, 1}, {1, 1, 8}, {3, 1, 7}, {3, 0, 16}, {5, 1, 31}, {2, 3, 0}, {9, 1, 64}};
    for (const ComplexVectorOps* ops : variants()) {
        for (const Case c : cases) {
            // Two complex values follow the range: first 1 and length 7 give 20 doubles, of which
            // 2 to 15 may change and the others must keep their start values.
            const size_t values = size_t(2 * (c.first + c.length + 2));
            const std::vector<double> a = randomValues(values, 3);
            std::vector<std::vector<double>> b, got, want;
            std::vector<const double*> bp;
            std::vector<double*> gp;
            bool accumulate[16];
            for (int i = 0; i < c.count; ++i) {
                b.push_back(randomValues(values, 10u + i));
                got.push_back(randomValues(values, 20u + i));
                // Destinations 1, 4 and 7 are overwritten, the rest accumulated.
                accumulate[i] = i % 3 != 1;
            }
            // Copied once got is filled, so values outside the range are compared too.
            want = got;
            for (int i = 0; i < c.count; ++i) {
                bp.push_back(b[i].data());
                gp.push_back(got[i].data());
                const int at = 2 * c.first;
                (accumulate[i] ? zul::kComplexVectorSse2.multiplyAdd : zul::kComplexVectorSse2.multiply)(
                    a.data() + at, b[i].data() + at, want[i].data() + at, c.length);
            }
            // multiplyEach takes the whole arrays and applies first itself, while the separate
            // products above got pointers already moved by 2 * first doubles.
            ops->multiplyEach(a.data(), bp.data(), gp.data(), accumulate, c.count, c.first, c.length);
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(got[i], want[i])
                    << "count " << c.count << " first " << c.first << " length " << c.length << " destination " << i;
        }
    }
}

} // namespace
