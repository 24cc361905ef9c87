/*
 * Turns button titles such as "125%" into scale factors, shows the one nearest to a given scale
 * and stores the one chosen. percentageOf parses a title and factorOf divides it by 100; attrScale
 * and selectButton both go through them, so the titles are the only source of the factors.
 */
#include "UI/Controls/Selectors/CSelectorScale.h"

#include "Core/CApplicationHolder.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/Selectors/SelectorStore.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zul {

namespace {

// Below this limit value * 10 + 9 still fits in 64 bits, so the test before the multiplication is
// enough.
constexpr uint64_t kScaleDigitsLimit = std::numeric_limits<uint64_t>::max() / 10 - 1;

// Adds a decimal digit to an accumulator that stays at its limit once there.
bool appendScaleDigit(uint64_t& value, uint32_t digit)
{
    if (value >= kScaleDigitsLimit)
        return false;
    value = value * 10 + digit;
    return true;
}

} // namespace

void CSelectorScale::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorScale, "scale", attrScale);
}

// "-12,5%" sets negative, then whole 12, fraction 5 and one fraction digit, and gives -12.5.
double CSelectorScale::percentageOf(const CString& title)
{
    const int length = title.length();
    int i = 0;
    // Moves i itself past any '%', so i must be compared with length after the call, as the loop
    // below does; "1%2" reads as 12.
    auto next = [&]() {
        while (i < length && title.at(i) == '%')
            ++i;
        return i < length ? uint32_t(title.at(i)) : 0u;
    };
    const bool negative = next() == '-';
    if (negative)
        ++i;
    uint64_t whole = 0;
    uint64_t fraction = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    bool anyDigit = false;
    for (uint32_t c = next(); i < length; ++i, c = next()) {
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Fraction digits past the accumulator's reach no longer matter.
            if (!inFraction)
                appendScaleDigit(whole, c - '0');
            else if (appendScaleDigit(fraction, c - '0'))
                ++fractionDigits;
        } else if ((c == ',' || c == '.') && !inFraction) {
            inFraction = true;
        } else {
            return 0.0;
        }
    }
    // Titles such as "%", "-" or "." pass the loop without a digit.
    if (!anyDigit)
        return 0.0;
    // Leading zeros count as digits: "1.05" has fraction 5 and two digits, so 1 + 5 / 100.
    const double value = double(whole) + double(fraction) / std::pow(10.0, fractionDigits);
    return negative ? -value : value;
}

// The index must lie within the row; both callers make sure of it.
double CSelectorScale::factorOf(int32_t index) const
{
    return percentageOf(buttons[index]->getAttrStringCopy(CString("title"))) / 100.0;
}

CError* CSelectorScale::initChilds()
{
    if (CError* error = CSelector::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    bindSelectorStore(sharedAttribute, *this);
    CAttrValue noScale;
    noScale.setDouble(0.0);
    CAttrValue scale = ownValueOr("scale", noScale);
    return ZUL_ERROR_PASS(attrScale(scale), fullName());
}

CError* CSelectorScale::attrScale(CAttrValue& value)
{
    double scale = 0.0;
    if (!value.readDouble(scale))
        scale = 0.0;
    int32_t best = -1;
    // A button must be nearer than this to be chosen, so an empty row or a far-off scale leaves
    // -1.
    double bestDistance = 999.0;
    for (int32_t i = 0; i < buttons.count(); ++i) {
        const double distance = std::fabs(factorOf(i) - scale);
        // For 1.1 and buttons 80%, 100% and 125% the distances are 0.3, 0.1 and 0.15, so index 1
        // wins; on a tie the first button stays.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return ZUL_ERROR_PASS(setAttrInt(CString("active-button"), best, true), fullName());
}

CError* CSelectorScale::selectButton(int32_t index, bool commit)
{
    const int32_t before = activeButton;
    if (CError* error = setActiveButton(index))
        return ZUL_ERROR_PASS(error, fullName());
    if (activeButton == before || !commit || index < 0 || index >= buttons.count())
        return nullptr;
    // The stored factor is the editor's size at the next start: a title that
    // is no percentage (0) or a size the start-up refuses is not stored.
    const double factor = factorOf(index);
    // Written as a negation so that a NaN would be refused too. The button has already become
    // active and stays so.
    if (!(factor > 0.0) || factor > CApplicationHolder::kMaxUIScale)
        return nullptr;
    return ZUL_ERROR_PASS(writeSelectorStore(sharedAttribute, CString::fromDouble(factor, 4)), fullName());
}

} // namespace zul
