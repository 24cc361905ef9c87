#pragma once

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/Converters/AudioTestSupport.h"
#include "Core/CResourceIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

namespace zul {

constexpr double kPi = 3.141592653589793;

std::string buildSharedData(CObject& sharedRoot);

// The audio test fixture (the audio creators include the filter classes).
class FilterTest : public AudioTest {
protected:
    // A generator built from a description under a "flt" object of the shared root.
    template <class T> T* generator(const CodeNode& node) { return build<T>(node, fltFolder()); }
    CObject* fltFolder()
    {
        if (!m_flt)
            m_flt = build<CObject>({"core:object", "flt", {}, {}});
        return m_flt;
    }

    // The whole shared tree from the product's description; the caller clears
    // the resource index when done.
    void buildSharedTree()
    {
        m_log.clear();
        ASSERT_EQ(buildSharedData(*m_shared), "");
    }

    bool loggedContaining(const std::string& part) const
    {
        for (const std::string& line : m_log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    CObject* m_flt = nullptr;
};

// The whole product shared tree, filter generators included.
class SharedFilterTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        registerSharedTreeClasses();
        buildSharedTree();
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        FilterTest::TearDown();
    }
    // The object at "shared::audio." + path as T.
    template <class T> T* sharedAt(const std::string& path)
    {
        T* found = dynamic_cast<T*>(m_shared->findObject(CString(("shared::audio." + path).c_str())));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
};

// A build's stages with their coefficients copied out, so that tests compare
// plain vectors.
struct StageCopy {
    std::vector<double> numerator;
    std::vector<double> denominator;
    const CAudioFilterKernelSet* kernelSet;
};

inline std::vector<StageCopy> copyStages(const CAudioFilterStageList& list)
{
    std::vector<StageCopy> copies;
    for (const CAudioFilterStage* stage : list.stages)
        copies.push_back({std::vector<double>(stage->numerator.begin(), stage->numerator.end()),
                          std::vector<double>(stage->denominator.begin(), stage->denominator.end()), stage->kernelSet});
    return copies;
}

inline std::vector<StageCopy> buildStages(const CAudioFilterGen& gen, double sampleRate, std::vector<double> params,
                                          CTRVEKContext* context = nullptr)
{
    CAudioFilterStageList list;
    gen.build(&list, sampleRate, params.data(), static_cast<int>(params.size()), context);
    return copyStages(list);
}

// H(e^jw) of one IIR section, w = 2 pi f / fs.
inline std::complex<double> sectionResponse(const StageCopy& stage, double f, double sampleRate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / sampleRate);
    std::complex<double> num = 0.0, den = 1.0, power = 1.0;
    for (double b : stage.numerator) {
        num += b * power;
        power *= z1;
    }
    power = z1;
    for (double a : stage.denominator) {
        den += a * power;
        power *= z1;
    }
    return num / den;
}

inline double responseDb(const std::vector<StageCopy>& stages, double f, double sampleRate)
{
    std::complex<double> h = 1.0;
    for (const StageCopy& stage : stages)
        h *= sectionResponse(stage, f, sampleRate);
    return 20.0 * std::log10(std::abs(h));
}

// Relative comparison for results of sin, cos, tan and exp, whose last bits
// differ between runtimes; the floor covers values that cancel to near zero.
inline bool closeTo(double actual, double expected, double relative = 1e-10, double floor = 1e-15)
{
    return std::fabs(actual - expected) <= relative * std::fabs(expected) + floor;
}

// The rows of an embedded reference table that start with kind, split into
// their fields (the kind itself dropped).
std::vector<std::vector<std::string>> referenceRows(const std::string& kind,
                                                    const std::string& table = "FilterReference.txt");

inline double number(const std::string& field)
{
    std::istringstream in(field);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
}

} // namespace zul
