#pragma once

#include "Core/CString.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CValueFormat.h"
#include "UI/Params/CValueList.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zul {

class CUIParam;

// One label of a ruler: where it sits (the frame of the scale's lines) and
// what it says.
struct CRulerLabel {
    double position = 0.0;
    CString text;
};

// The value model of a ruler: a value range (linear or logarithmic, with a
// power applied to the normalized value) laid onto a pixel range along one
// axis, and the generator of its lines, grouped by level, and its labels.
//
// maxValue lies at maxPosition and minValue at minPosition; either order of
// the two positions works. A vertical ruler puts max at the top (maxPosition
// 0, minPosition height - 1), a horizontal one at the right; an owner that
// lays the range itself (a level meter) writes both positions and sets the
// ruler's rangeGiven.
//
// Line levels are a contract with the skin, whose images are drawn per
// level: 0 minor lines (every line of a logarithmic scale, later stages of
// the line-count mode), 1 major lines (the first line-count stage), 2 the
// end lines and the zero line of a linear scale.
//
// The level meter's code knows these fields by other names; they are the
// same fields:
//   rangeStart / rangeEnd    maxPosition / minPosition
//   rangeMin / rangeMax      minValue / maxValue
//   isLogarithmic            isLog
//   scalePower               exponent
//   labelSize                labelSizePx
//   titleList                titlesTarget
//   valueToPixel             valueToOffset
class CRulerScale {
public:
    static constexpr double kEpsilon = 2.220446049250313e-16;
    // A step pass walks at most this many candidates: a step tiny against
    // the range would otherwise walk for ever.
    static constexpr int kMaxStepCandidates = 100000;
    // Line-count stages halve their spacing; past this depth no stage can
    // add a line a pixel apart.
    static constexpr int kMaxLineCountStages = 32;

    CRulerScale() = default;
    CRulerScale(const CRulerScale&) = delete;
    CRulerScale& operator=(const CRulerScale&) = delete;

    // The offset in pixels of value from the lower end of the pixel range.
    // A logarithmic scale whose ends are not both above zero maps every
    // value to its min end rather than to a number that is none.
    double valueToOffset(double value, bool mirrored) const;
    // Rebuilds lines, labels, labelValues, lowPosition and span.
    void generate(bool vertical);

    // The label text of value: an item of titles when given, else value by
    // format with a "k" suffix above 999.9 when thousands is set; "-0" reads
    // "0".
    static CString formatValue(double value, bool thousands, const CValueFormat& format, CValueList* titles, double min,
                               double max);

    // Takes a new label format (an unusable one is logged once under what).
    void setLabelFormat(const CString& format, const CString& what);
    const CValueFormat& labelFormatter() const { return m_labelFormatter; }

    void clearLabels() { labels.clear(); }

    double maxPosition = 0.0;
    double minPosition = 0.0;
    std::map<int32_t, std::vector<double>> lines;
    bool isLabelsLinear = false;
    bool isLog = false;
    bool isWaveform = false;
    // The text as the description gave it; m_labelFormatter holds what is
    // applied.
    CString labelFormat;
    double labelSizePx = 0.0;
    std::vector<CRulerLabel> labels;
    int32_t lineCount = 0;
    CUIParam* lineCountParam = nullptr;
    double exponent = 1.0;
    double stepMinor = 3.0;
    double stepMajor = 6.0;
    CTargetListened<CValueList*> titlesTarget;
    double minValue = 0.0;
    double maxValue = 1.0;
    double visibleStart = 0.0;
    double visibleEnd = 0.0;
    double lowPosition = 0.0;
    std::vector<double> labelValues;
    double span = 0.0;

private:
    enum Pass { kMajorPass, kMinorPass };

    void addEndLines();
    void addStepPass(Pass pass, bool vertical);
    void addLineCountStage(double start, double step, bool first, int depth);
    void addTitleLabels();
    void mergeDuplicateLabels(size_t keep);
    std::vector<double>& getLevel(int32_t level) { return lines[level]; }
    void appendLabel(double position, const CString& text);
    void appendValueLabel(double position, double value);

    bool walksLinearCandidates(double step) const;
    void processCandidate(Pass pass, bool vertical, double v, double& lastLine, double& lastLabel);
    bool blockedByMajorLine(double position) const;
    bool overlapsLabel(double off) const;
    bool isInsideRange(double v) const;
    CString textOf(double value);
    CString lineCountText(double fraction) const;

    CValueFormat m_labelFormatter;
    // The titles list resolved for the current generation.
    CValueList* m_titles = nullptr;
};

} // namespace zul
