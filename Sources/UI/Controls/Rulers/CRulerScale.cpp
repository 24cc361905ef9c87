/*
 * Lays a value range onto a pixel range and builds the lines and labels drawn along it. generate()
 * clears the old result, sets lowPosition and span, then picks one mode: a target number of evenly
 * spaced labels, a list of titles, or end lines followed by a major and a minor walk over
 * candidate values. The walks turn values into offsets through valueToOffset() and drop candidates
 * too close to what is already placed, so the major pass has to run before the minor one. labels
 * and labelValues grow in step during the walks, which mergeDuplicateLabels() relies on.
 */
#include "UI/Controls/Rulers/CRulerScale.h"

#include "Core/CString.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zul {

namespace {

// From a magnitude of 2 up, neighbouring doubles lie further apart than this, so there the
// comparisons against it amount to exact equality.
constexpr double kEps = CRulerScale::kEpsilon;
// Label texts are formatted into a buffer of this size.
constexpr int32_t kLabelBuffer = 128;

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

// An optional '-', digits, optionally '.' or ',' and more digits, nothing
// else; any other text (a unit, a "k", a '+') reads -999.
double parseLabelNumber(const CString& text)
{
    constexpr double kNotANumber = -999.0;
    int index = text.length() > 0 && text.at(0) == '-' ? 1 : 0;
    const int digitsStart = index;
    std::string plain;
    while (index < text.length() && isDigit(text.at(index)))
        plain.push_back(static_cast<char>(text.at(index++)));
    // At least one digit must come before the separator, so "-" and "-.5" are both refused here.
    if (index == digitsStart)
        return kNotANumber;
    if (index < text.length() && (text.at(index) == '.' || text.at(index) == ',')) {
        // A comma is stored as a point, so both spellings reach strtod as the same text.
        plain.push_back('.');
        ++index;
        while (index < text.length() && isDigit(text.at(index)))
            plain.push_back(static_cast<char>(text.at(index++)));
    }
    if (index != text.length())
        return kNotANumber;
    const double magnitude = std::strtod(plain.c_str(), nullptr);
    return digitsStart == 1 ? -magnitude : magnitude;
}

} // namespace

// ---- mapping

double CRulerScale::valueToOffset(double value, bool mirrored) const
{
    double e = 0.0;
    // The linear case gives the plain fraction of the range, the logarithmic one the fraction of
    // its ratio: 200 on a scale from 20 to 20000 gives log(10) / log(1000), a third of the way.
    // When the logarithm has no valid input, e stays 0.
    if (!isLog)
        e = (value - minValue) / (maxValue - minValue);
    else if (minValue > kEps && maxValue > 0.0 && value > 0.0)
        e = (std::log(value) - std::log(minValue)) / std::log(maxValue / minValue);
    // A negative fraction, from a value before the minimum, is set to 0 because pow() of a
    // negative base with a fractional exponent is not a number. The isnan test is needed since a
    // comparison with NaN is false.
    if (std::fabs(exponent - 1.0) > kEps || std::isnan(exponent))
        e = e < 0.0 ? 0.0 : std::pow(e, exponent);
    if (mirrored)
        e = 1.0 - e;
    // l carries the sign of the direction, and both branches return a distance from the lower end.
    // With maxPosition 0 and minPosition 100, a fraction of 0.25 gives 100 * 0.75 = 75; with the
    // positions swapped, l is -100 and the result is 25. A waveform uses half the length.
    const double l = (isWaveform ? 0.5 : 1.0) * (minPosition - maxPosition);
    return minPosition > maxPosition ? l * (1.0 - e) : -(e * l);
}

// ---- generation

void CRulerScale::generate(bool vertical)
{
    lines.clear();
    labels.clear();
    lowPosition = std::min(maxPosition, minPosition);
    // The sign is kept: maxPosition + span is where the minimum lies, whichever way the axis runs.
    span = (minPosition - maxPosition) * (isWaveform ? 0.5 : 1.0);
    if (std::fabs(minValue) <= kEps && std::fabs(maxValue) <= kEps)
        return;
    m_titles = titlesTarget.owner() ? titlesTarget.resolve() : nullptr;
    // Without any length there is no room for two labels, so the maximum's label stands alone.
    if (std::fabs(span) <= kEps) {
        appendLabel(maxPosition, textOf(maxValue));
        return;
    }
    if (lineCount >= 2) {
        addLineCountStage(0.0, 1.0 / (lineCount - 1), true, 0);
        return;
    }
    if (isLabelsLinear) {
        addTitleLabels();
        return;
    }
    labelValues.clear();
    addEndLines();
    if (std::fabs(stepMinor) <= kEps)
        return;
    // The labels made so far belong to the ends and the zero line. Merging and mirroring leave
    // this leading part of the list as it is.
    const size_t keep = labels.size();
    addStepPass(kMajorPass, vertical);
    addStepPass(kMinorPass, vertical);
    // Formats without decimals can print different values alike, so just those are merged. This
    // has to come before the mirroring below, whose copies repeat texts on purpose and have no
    // entry in labelValues.
    if (!labelFormat.matchWildcard(CString("*.*")) || labelFormat.matchWildcard(CString("*.0f")))
        mergeDuplicateLabels(keep);
    if (isWaveform) {
        // The count is taken first because the loop appends to the list it reads. A label at 30 on
        // a waveform from 0 to 200 gets its copy at 200 - 30 + 0 = 170.
        const size_t made = labels.size();
        for (size_t i = keep; i < made; ++i)
            appendLabel(minPosition - labels[i].position + maxPosition, CString(labels[i].text));
    }
}

// Places the maximum and the minimum, and on a linear scale a zero line lying between them. A
// waveform has the maximum at both outer ends and the minimum in the middle, at maxPosition +
// span.
void CRulerScale::addEndLines()
{
    const double zeroOffset = valueToOffset(0.0, false);
    std::vector<double>& ends = getLevel(isLog ? 0 : 2);
    ends.push_back(maxPosition);
    appendValueLabel(maxPosition, maxValue);
    if (isWaveform) {
        ends.push_back(minPosition);
        appendValueLabel(minPosition, maxValue);
    }
    ends.push_back(maxPosition + span);
    appendValueLabel(maxPosition + span, minValue);
    const bool zeroInside = (span > 0 && maxPosition < zeroOffset && zeroOffset < maxPosition + span) ||
                            (span < 0 && maxPosition + span < zeroOffset && zeroOffset < maxPosition);
    // A logarithm has no zero, and a zero that coincides with an end already has that end's line.
    if (isLog || !zeroInside)
        return;
    std::vector<double>& zero = getLevel(2);
    zero.push_back(zeroOffset + lowPosition);
    appendValueLabel(zeroOffset + lowPosition, 0.0);
    if (isWaveform)
        zero.push_back(minPosition - lowPosition + maxPosition - zeroOffset);
}

// A step of 0 never moves, one of the wrong sign moves away from the
// minimum, and one tiny against the range (or a range that is not a number)
// would take for ever: the first is skipped, the sign is taken from the
// range's direction, the others are skipped.
bool CRulerScale::walksLinearCandidates(double step) const
{
    if (!std::isfinite(step) || std::fabs(step) <= kEps || !std::isfinite(minValue) || !std::isfinite(maxValue))
        return false;
    // The walk starts up to two and a half steps beyond the maximum, so a few turns are held back
    // from the bound for the stretch outside the range.
    return std::fabs(maxValue - minValue) / std::fabs(step) < kMaxStepCandidates - 4;
}

void CRulerScale::addStepPass(Pass pass, bool vertical)
{
    const double offMax = valueToOffset(maxValue, false);
    const double step = pass == kMajorPass ? stepMajor : stepMinor;
    // Both start at twice the span, at least one whole span away from the offsets inside the
    // range, so that no earlier line or label seems to stand near the first candidate.
    double lastLine = 2.0 * span;
    double lastLabel = 2.0 * span;
    if (isLog) {
        // Walks i x 10^4 for i = 100 .. 1, then i x 10^m for m = 3 .. 0 and
        // i = 9 .. 1 (2 for m = 0). The first candidate below the maximum
        // goes when it is too near the maximum's label.
        bool ruleDone = false;
        // Starting at the maximum lets the very first candidate count as the crossing one when it
        // is already below the maximum.
        double previous = maxValue;
        double i = 100.0;
        double d = 10000.0;
        for (;;) {
            const double v = i * d;
            i -= 1.0;
            if (i < 1.0) {
                d /= 10.0;
                // d runs 10000, 1000, 100, 10, 1 and then 0.1. The test leaves the loop before the
                // value 1 computed in that turn is processed.
                if (d < 0.9)
                    break;
                i = 9.0;
            }
            const bool crossesMax = !ruleDone && v < maxValue && previous >= maxValue;
            previous = v;
            if (crossesMax) {
                ruleDone = true;
                if (std::fabs(offMax - valueToOffset(v, false)) <= labelSizePx)
                    continue;
            }
            processCandidate(pass, vertical, v, lastLine, lastLabel);
        }
        return;
    }
    if (!walksLinearCandidates(step))
        return;
    const bool reversed = maxValue < minValue;
    // The step takes the sign that leads from the maximum to the minimum when subtracted, so a
    // reversed range walks upwards with the same loop.
    const double s = reversed ? -std::fabs(step) : std::fabs(step);
    auto beyondMin = [&](double v) { return reversed ? v > minValue : v < minValue; };
    auto beyondMax = [&](double v) { return reversed ? v < maxValue : v > maxValue; };
    // Starting from a multiple of the step keeps the candidates on round values whatever the
    // maximum is. With a maximum of 10 and a step of 6, 10 / 6 rounds to 2 and v starts at 24; the
    // loop then passes over 18 and 12 as beyond the maximum and processes 6, 0, -6 and so on.
    double v = (roundHalfAwayFromZero(maxValue / s) + 2.0) * s;
    for (int turn = 0; turn < kMaxStepCandidates; ++turn) {
        if (std::fabs(v - minValue) <= kEps || beyondMin(v))
            break;
        v -= s;
        if (!beyondMax(v))
            processCandidate(pass, vertical, v, lastLine, lastLabel);
    }
}

void CRulerScale::processCandidate(Pass pass, bool vertical, double v, double& lastLine, double& lastLabel)
{
    // The ends and zero belong to addEndLines().
    if (std::fabs(v - minValue) <= kEps || std::fabs(v - maxValue) <= kEps || std::fabs(v) <= kEps)
        return;
    const double offMin = valueToOffset(minValue, false);
    const double offMax = valueToOffset(maxValue, false);
    const double offZero = valueToOffset(0.0, false);
    const double off = valueToOffset(v, false);
    const double position = off + lowPosition;
    // A line needs more than 2 pixels to the last line of this pass and more than 3 to zero and to
    // both ends. lastLine moves on just when a line is really placed, so a dropped candidate does
    // not push away the next one.
    if (std::fabs(lastLine - off) > 2.0 && std::fabs(offZero - off) > 3.0 && std::fabs(offMin - off) > 3.0 &&
        std::fabs(offMax - off) > 3.0) {
        const bool blocked =
            (pass == kMinorPass && blockedByMajorLine(position)) || (vertical && position > maxPosition + span);
        if (!blocked) {
            lastLine = off;
            std::vector<double>& level = getLevel(isLog || pass == kMinorPass ? 0 : 1);
            level.push_back(position);
            if (isWaveform)
                level.push_back(minPosition - lowPosition + maxPosition - off);
        }
    }
    const double ls = labelSizePx;
    // Labels are judged apart from lines: a candidate whose line was dropped may still get its
    // text, and the other way round.
    if (std::fabs(lastLabel - off) <= ls || std::fabs(offMin - off) <= ls || std::fabs(offMax - off) <= ls ||
        std::fabs(offZero - off) <= ls)
        return;
    // lastLabel knows this pass alone, so the minor pass also has to compare against the labels
    // the major pass left behind.
    if (pass == kMinorPass && overlapsLabel(off))
        return;
    if (!isInsideRange(v))
        return;
    lastLabel = off;
    appendValueLabel(position, v);
}

// A major line less than 3 pixels before or less than 1 pixel after.
bool CRulerScale::blockedByMajorLine(double position) const
{
    const auto major = lines.find(1);
    if (major == lines.end())
        return false;
    // The added 1 shifts the window: for a minor line at 50, major lines between 47 and 51 block
    // it.
    return std::any_of(major->second.begin(), major->second.end(),
                       [&](double p) { return std::fabs(p - position + 1.0) < 2.0; });
}

bool CRulerScale::overlapsLabel(double off) const
{
    return std::any_of(labels.begin(), labels.end(), [&](const CRulerLabel& label) {
        return std::fabs(label.position - off - lowPosition) < labelSizePx;
    });
}

bool CRulerScale::isInsideRange(double v) const
{
    if (maxValue < minValue)
        return v >= maxValue && v <= minValue;
    return v >= minValue && v <= maxValue;
}

// Texts that print alike ("-0" and "0", 0.3 and 0.6 at "%.0f") keep one
// label each: the one whose value is nearest to the number the text reads.
void CRulerScale::mergeDuplicateLabels(size_t keep)
{
    std::vector<CRulerLabel> merged(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(keep));
    for (size_t i = keep; i < labels.size(); ++i) {
        // A copy is needed, since the loop at the end empties the text of this very label while
        // still comparing with it.
        const CString text = labels[i].text;
        // An empty text marks a label already covered by an earlier round.
        if (text.isEmpty())
            continue;
        if (std::any_of(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(keep),
                        [&](const CRulerLabel& end) { return end.text == text; }))
            continue;
        // If 0.6 and 1.2 both print "1", their distances are 0.4 and 0.2 and the label of 1.2
        // stays. A text that is no number, such as "2k", reads -999; a positive value is then more
        // than 999 away, so the first label with that text is kept.
        const double parsed = parseLabelNumber(text);
        size_t picked = i;
        double best = 999.0;
        for (size_t j = 0; j < labels.size() && j < labelValues.size(); ++j) {
            const double distance = std::fabs(labelValues[j] - parsed);
            if (labels[j].text == text && distance < best) {
                best = distance;
                picked = j;
            }
        }
        merged.push_back(labels[picked]);
        for (CRulerLabel& label : labels) {
            if (label.text == text)
                label.text = CString();
        }
    }
    labels = std::move(merged);
}

// Stages add the midpoints of the previous spacing while they fit; a stage
// that would bring the labels above lineCount is dropped and ends the
// stages. A stage whose spacing is below a pixel, or one past the depth
// bound, ends them too: with no fraction in the visible part they would go
// on halving for ever.
void CRulerScale::addLineCountStage(double start, double step, bool first, int depth)
{
    // Written as a negated comparison so that a spacing that is not a number also ends the stages.
    if (depth >= kMaxLineCountStages || !(step * std::fabs(span) >= 1.0))
        return;
    if (start < 1.0001) {
        // The stage is collected on the side, so dropping it leaves lines and labels untouched.
        std::vector<CRulerLabel> stage;
        // The small excess over 1 admits the last fraction even when the repeated additions end
        // slightly above it.
        for (double f = start; f < 1.0001; f += step) {
            const double p = (1.0 - f) * span + maxPosition;
            const bool visible = std::isnan(p) || (visibleStart - 0.1 <= p && p <= visibleEnd + 0.1);
            if (!visible)
                continue;
            stage.push_back(CRulerLabel{p, lineCountText(f)});
            if (stage.size() + labels.size() > static_cast<size_t>(lineCount))
                return;
        }
        std::vector<double>& level = getLevel(first ? 1 : 0);
        for (CRulerLabel& label : stage) {
            level.push_back(label.position);
            labels.push_back(std::move(label));
        }
    }
    if (labels.size() >= static_cast<size_t>(lineCount))
        return;
    // With a step of 0.25 the second stage starts at 0.125 and keeps the step; the third starts at
    // 0.0625 with a step of 0.125. Each lands halfway between the fractions already visited.
    if (first)
        addLineCountStage(step / 2.0, step, false, depth + 1);
    else
        addLineCountStage(start / 2.0, step / 2.0, false, depth + 1);
}

void CRulerScale::addTitleLabels()
{
    if (!m_titles || m_titles->texts().count() < 1)
        return;
    const int count = m_titles->texts().count();
    for (int i = 0; i < count; ++i) {
        // A single title goes to the middle, which also avoids dividing by count - 1 = 0.
        const double fraction = count == 1 ? 0.5 : static_cast<double>(i) / (count - 1);
        const double value = count == 1 ? minValue : minValue + fraction * (maxValue - minValue);
        appendLabel(maxPosition + span * fraction, textOf(value));
    }
}

void CRulerScale::appendLabel(double position, const CString& text)
{
    labels.push_back(CRulerLabel{position, text});
}

void CRulerScale::appendValueLabel(double position, double value)
{
    labelValues.push_back(value);
    appendLabel(position, textOf(value));
}

// ---- texts

void CRulerScale::setLabelFormat(const CString& format, const CString& what)
{
    // The raw text is kept beside the formatter because generate() matches it to decide on
    // merging, so the two have to change together.
    labelFormat = format;
    m_labelFormatter.assign(format, what);
}

CString CRulerScale::textOf(double value)
{
    return formatValue(value, isLog, m_labelFormatter, m_titles, minValue, maxValue);
}

CString CRulerScale::formatValue(double value, bool thousands, const CValueFormat& format, CValueList* titles,
                                 double min, double max)
{
    if (titles) {
        // An empty range or a result that is not a number falls to the first title, and values
        // outside the range take the nearest end. With three titles, 0.3 on a range from 0 to 1
        // gives 0.6, which rounds to index 1.
        double n = std::fabs(max - min) <= kEps ? 0.0 : (value - min) / (max - min);
        n = n >= 0.0 ? std::min(n, 1.0) : 0.0;
        const int count = titles->texts().count();
        const double index = roundHalfAwayFromZero(n * (count - 1));
        // An empty list also ends here, as index 0 is not below a count of 0.
        if (index < 0 || index >= count)
            return CString();
        return CString(*titles->texts()[static_cast<int>(index)]);
    }
    const bool inThousands = thousands && value > 999.9;
    CString text = format.format(inThousands ? value / 1000.0 : value, kLabelBuffer);
    // The comparison has to come before the suffix is appended.
    if (text == "-0")
        text = "0";
    if (inThousands)
        text.append(CString("k"));
    return text;
}

CString CRulerScale::lineCountText(double fraction) const
{
    CParamBridge* bridge = lineCountParam ? lineCountParam->bridge() : nullptr;
    if (!bridge)
        return CString("?");
    // With exactly two components the text comes from the second one, otherwise from the first.
    const int component = bridge->getComponentCount() == 2 ? 1 : 0;
    CString text;
    bridge->normToText(text, fraction, component, bridge->getDefaultTextStyle());
    return text;
}

} // namespace zul
