/*
 * Turns the values of a view's placement attributes into settings of its layout node, the
 * CViewArea behind `area`. registerMembers ties attribute names to handlers; a handler reads its
 * value through textOf, boolOf or doubleOf, which supply a fallback when the value can't be read,
 * and passes the result to an area setter. Opacity, the hint and disabling act on the view itself
 * instead. Most handlers use `area` without a test, so init() has to create it before attributes
 * are applied. An unknown alignment or placement keyword comes back as an error, while a malformed
 * number is only logged and read as 0.
 */
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CViewBasePlacement.h"

#include <cmath>

namespace zul {

namespace {

// Gives callers a text they can compare and parse without a null test. The result is a reference
// that may belong to `value`, so it must not be kept longer than the value.
const CString& textOf(CAttrValue& value)
{
    const CString* text = value.readString();
    return text ? *text : CString::emptyString();
}

// An unreadable value counts as false. For "is-hidden" that means shown, but for "is-visible",
// which stores the inverse, it means hidden.
bool boolOf(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

double doubleOf(CAttrValue& value, double defaultValue)
{
    double number = 0;
    return value.readDouble(number) ? number : defaultValue;
}

// Limits an opacity to 0..1: 1.4 becomes 1 and -0.2 becomes 0.
double unitRange(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

CError* keywordError(const CString& context, const char* message, const CString& text)
{
    return ZUL_ERROR(context, message, text);
}

// The order matters: attrPlacement hands index + 1 to the area as the placement code, so "inline"
// is 1, "top" is 3 and "match" is 9, the code it compares with CViewArea::kMatch. Its search also
// has the length 12 written out, so a new entry needs that number changed too.
const char* const kPlacements[] = {"inline",  "full",           "top",   "bottom",     "left",       "right",
                                   "overlay", "window-overlay", "match", "scroller-h", "scroller-v", "scroller-p"};

} // namespace

// The names are also used as plain strings elsewhere: sizeRule sets "placement" and attrIsVisible
// calls the handler of "is-hidden". Renaming one here means changing it there as well.
void CViewBasePlacement::registerMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "alignment-h", attrAlignmentH);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "alignment-v", attrAlignmentV);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "compact-width", attrCompactWidth);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "compact-height", attrCompactHeight);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "draw-opacity", attrDrawOpacity);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "hint", attrHint);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "inline-alignment-h", attrInlineAlignmentH);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "inline-alignment-v", attrInlineAlignmentV);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "inner-border", attrInnerBorder);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "is-disabled", attrIsDisabled);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "is-hidden", attrIsHidden);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "is-inline-vertical", attrIsInlineVertical);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "is-new-inline-row", attrIsNewInlineRow);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "is-visible", attrIsVisible);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "max-width", attrMaxWidth);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "max-height", attrMaxHeight);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "min-ratio-x", attrMinRatioX);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "min-ratio-y", attrMinRatioY);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "min-width", attrMinWidth);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "min-height", attrMinHeight);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "offset-x", attrOffsetX);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "offset-y", attrOffsetY);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "opacity", attrOpacity);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "outer-border", attrOuterBorder);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "placement", attrPlacement);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "ratio-x", attrRatioX);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "ratio-y", attrRatioY);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "scroller-width", attrScrollerWidth);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "scroller-height", attrScrollerHeight);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "spread", attrSpread);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "width", attrWidth);
    ZUL_ATTR_HANDLER(info, CViewBasePlacement, "height", attrHeight);
}

// ---- alignments

CError* CViewBasePlacement::alignment(CAttrValue& value, const char* first, const char* last,
                                      void (CViewArea::*setter)(int), const char* message)
{
    // Shared by the four alignment handlers: the caller supplies the two end keywords of its axis
    // and the area setter as a member pointer.
    const CString& text = textOf(value);
    // The first keyword is -1, "center" 0 and the last 1, so "right" gives 1 for a horizontal
    // alignment. The 2 only marks an unknown word and never reaches the setter.
    int code = text == first ? -1 : (text == "center" ? 0 : (text == last ? 1 : 2));
    if (code == 2)
        return keywordError(fullName(), message, text);
    (area->*setter)(code);
    return nullptr;
}

CError* CViewBasePlacement::attrAlignmentH(CAttrValue& value)
{
    return alignment(value, "left", "right", &CViewArea::setAlignmentH,
                     "@zulstr_CViewBasePlacement_attrAlignmentH_InvalidAlignmentH Invalid alignment-h '%1'.");
}

CError* CViewBasePlacement::attrAlignmentV(CAttrValue& value)
{
    return alignment(value, "top", "bottom", &CViewArea::setAlignmentV,
                     "@zulstr_CViewBasePlacement_attrAlignmentV_InvalidAlignmentV Invalid alignment-v '%1'.");
}

CError* CViewBasePlacement::attrInlineAlignmentH(CAttrValue& value)
{
    return alignment(value, "left", "right", &CViewArea::setInlineAlignmentH,
                     "@zulstr_CViewBasePlacement_attrInlineAlignmentH_InvalidAlignment Invalid inline-alignment-h "
                     "'%1'.");
}

CError* CViewBasePlacement::attrInlineAlignmentV(CAttrValue& value)
{
    return alignment(value, "top", "bottom", &CViewArea::setInlineAlignmentV,
                     "@zulstr_CViewBasePlacement_attrInlineAlignmentV_InvalidAlignment Invalid inline-alignment-v "
                     "'%1'.");
}

// ---- compact, minimum and maximum sizes

CError* CViewBasePlacement::attrCompactWidth(CAttrValue& value)
{
    // "auto" leaves the area's compact width as it is; it does not undo a number set earlier.
    const CString& text = textOf(value);
    if (text != "auto")
        area->setCompactWidth(lengthText(text, "compact-width"));
    return nullptr;
}

CError* CViewBasePlacement::attrCompactHeight(CAttrValue& value)
{
    const CString& text = textOf(value);
    if (text != "auto")
        area->setCompactHeight(lengthText(text, "compact-height"));
    return nullptr;
}

CError* CViewBasePlacement::attrMaxWidth(CAttrValue& value)
{
    // A percentage goes to the ratio setter without the UI scale, whereas a length is multiplied
    // by it: 200 at a scale of 1.5 becomes 300.
    const CString& text = textOf(value);
    if (isPercentage(text))
        area->setMaxWidthRatio(percentage(text, "max-width"));
    else
        area->setMaxWidth(lengthText(text, "max-width"));
    return nullptr;
}

CError* CViewBasePlacement::attrMaxHeight(CAttrValue& value)
{
    const CString& text = textOf(value);
    if (isPercentage(text))
        area->setMaxHeightRatio(percentage(text, "max-height"));
    else
        area->setMaxHeight(lengthText(text, "max-height"));
    return nullptr;
}

CError* CViewBasePlacement::minSize(CAttrValue& value, bool isWidth)
{
    // The keywords are tested before the number, since numberText would log them and read them as
    // 0.
    const CString& text = textOf(value);
    const char* attr = isWidth ? "min-width" : "min-height";
    if (text == "balanced")
        isWidth ? area->setMinWidthBalanced() : area->setMinHeightBalanced();
    else if (text == "compact")
        isWidth ? area->setMinWidthCompact() : area->setMinHeightCompact();
    else if (isPercentage(text))
        isWidth ? area->setMinWidthRatio(percentage(text, attr)) : area->setMinHeightRatio(percentage(text, attr));
    else
        isWidth ? area->setMinWidth(lengthText(text, attr)) : area->setMinHeight(lengthText(text, attr));
    return nullptr;
}

CError* CViewBasePlacement::attrMinWidth(CAttrValue& value)
{
    return minSize(value, true);
}

CError* CViewBasePlacement::attrMinHeight(CAttrValue& value)
{
    return minSize(value, false);
}

// ---- sizes

CError* CViewBasePlacement::sizeRule(CAttrValue& value, bool isWidth)
{
    // A view placed by "match" ignores its own width and height: the attribute is accepted without
    // an error and the area is left untouched.
    if (area->placement() == CViewArea::kMatch)
        return nullptr;
    const CString& text = textOf(value);
    const char* attr = isWidth ? "width" : "height";
    if (text == "full") {
        isWidth ? area->setWidthRatio(1.0) : area->setHeightRatio(1.0);
    } else if (text == "balanced") {
        isWidth ? area->setWidthBalanced() : area->setHeightBalanced();
    } else if (text == "compact") {
        isWidth ? area->setWidthCompact() : area->setHeightCompact();
    } else if (text == "full-compact") {
        // A full-compact size has no meaning in a row: the view docks.
        if (getAttrStringCopy(CString("placement")) == "inline") {
            // A full-compact width docks at the top, a full-compact height at the left. The
            // placement changes first, and if that fails the size is not set. Views with a
            // placement other than "inline" keep it.
            if (CError* error = setAttrString(CString("placement"), CString(isWidth ? "top" : "left"), true))
                return ZUL_ERROR_PASS(error, fullName());
        }
        isWidth ? area->setWidthFullCompact() : area->setHeightFullCompact();
    } else if (isPercentage(text)) {
        isWidth ? area->setWidthRatio(percentage(text, attr)) : area->setHeightRatio(percentage(text, attr));
    } else {
        isWidth ? area->setWidth(lengthText(text, attr)) : area->setHeight(lengthText(text, attr));
    }
    return nullptr;
}

// CViewBaseState overrides this handler, calls it, and then takes the stored text as the new base
// value of "width", except while it is writing states itself.
CError* CViewBasePlacement::attrWidth(CAttrValue& value)
{
    return sizeRule(value, true);
}

CError* CViewBasePlacement::attrHeight(CAttrValue& value)
{
    return sizeRule(value, false);
}

// ---- ratios, offsets, scrollers

CError* CViewBasePlacement::attrMinRatioX(CAttrValue& value)
{
    // The fallback is 0.0001 rather than 0, so an unreadable value still gives a ratio above zero.
    area->setMinRatioX(doubleOf(value, 0.0001));
    return nullptr;
}

CError* CViewBasePlacement::attrMinRatioY(CAttrValue& value)
{
    area->setMinRatioY(doubleOf(value, 0.0001));
    return nullptr;
}

CError* CViewBasePlacement::attrRatioX(CAttrValue& value)
{
    area->setRatioX(doubleOf(value, 1.0));
    return nullptr;
}

CError* CViewBasePlacement::attrRatioY(CAttrValue& value)
{
    area->setRatioY(doubleOf(value, 1.0));
    return nullptr;
}

CError* CViewBasePlacement::attrOffsetX(CAttrValue& value)
{
    // Offsets reach the area as read, without the UI scale that the scroller sizes below get.
    area->setOffsetX(doubleOf(value, 0));
    return nullptr;
}

CError* CViewBasePlacement::attrOffsetY(CAttrValue& value)
{
    area->setOffsetY(doubleOf(value, 0));
    return nullptr;
}

CError* CViewBasePlacement::attrScrollerWidth(CAttrValue& value)
{
    // The value is read as a number and not through lengthText, so the UI scale has to be applied
    // here: 10 at a scale of 1.5 gives 15.
    area->setScrollerWidth(doubleOf(value, 0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrScrollerHeight(CAttrValue& value)
{
    area->setScrollerHeight(doubleOf(value, 0) * uiScale());
    return nullptr;
}

// ---- borders and spread

CError* CViewBasePlacement::attrInnerBorder(CAttrValue& value)
{
    double l, t, r, b;
    parseBorder(textOf(value), l, t, r, b, true, true);
    // The side that grows goes second, so the inner box never turns negative
    // between the two writes.
    if (r > area->value(CViewArea::kInnerRight) || std::fabs(r - area->value(CViewArea::kInnerRight)) <= kSameWithin) {
        // With kInnerRight at 4, an r of 6 or 4 writes left first, while an r of 2 writes right
        // first.
        area->setInnerBorderLeft(l);
        area->setInnerBorderRight(r);
    } else {
        area->setInnerBorderRight(r);
        area->setInnerBorderLeft(l);
    }
    // The vertical pair chooses its order separately, from b alone, so it may differ from the
    // horizontal one.
    if (b > area->value(CViewArea::kInnerBottom) ||
        std::fabs(b - area->value(CViewArea::kInnerBottom)) <= kSameWithin) {
        area->setInnerBorderTop(t);
        area->setInnerBorderBottom(b);
    } else {
        area->setInnerBorderBottom(b);
        area->setInnerBorderTop(t);
    }
    return nullptr;
}

CError* CViewBasePlacement::attrOuterBorder(CAttrValue& value)
{
    double l, t, r, b;
    parseBorder(textOf(value), l, t, r, b, true, true);
    area->setOuterBorderRight(r);
    area->setOuterBorderBottom(b);
    area->setOuterBorderLeft(l);
    area->setOuterBorderTop(t);
    return nullptr;
}

CError* CViewBasePlacement::attrSpread(CAttrValue& value)
{
    double l, t, r, b;
    // The spread is scaled like the two borders but passes false for rounding.
    parseBorder(textOf(value), l, t, r, b, false, true);
    area->setSpreadLeft(l);
    area->setSpreadRight(r);
    area->setSpreadTop(t);
    area->setSpreadBottom(b);
    return nullptr;
}

// ---- placement

CError* CViewBasePlacement::attrPlacement(CAttrValue& value)
{
    // Without a parent there is nothing to be placed in, so a root view ignores the attribute,
    // even when its text is no known placement.
    if (!parentPlacement)
        return nullptr;
    const CString& text = textOf(value);
    int code = 0;
    while (code < 12 && text != kPlacements[code])
        ++code;
    if (code == 12)
        return keywordError(fullName(),
                            "@zulstr_CViewBasePlacement_attrPlacement_InvalidPlacement Invalid placement '%1'.", text);
    // The target is looked up now, from the current "placement-match", so that attribute has to be
    // set before "placement". A path that leads to no view, or to a view without an area, is an
    // error and leaves the old placement in force.
    if (code + 1 == CViewArea::kMatch) {
        CString path = getAttrStringCopy(CString("placement-match"));
        auto* target = dynamic_cast<CViewBasePlacement*>(findObject(path));
        if (!target || !target->area)
            return keywordError(fullName(), "@zulstr_CViewBasePlacement_attrPlacement_InvalidMatch Invalid match '%1'.",
                                path);
        area->setMatchTarget(target->area);
    }
    area->setPlacement(code + 1);
    return nullptr;
}

// ---- opacity, hint, flags

CError* CViewBasePlacement::attrDrawOpacity(CAttrValue& value)
{
    // The two member pointers tell applyOpacity which pair to work on, the view's own factor and
    // its total. Unlike "opacity", this attribute takes no percentage, and an unreadable value
    // means fully opaque.
    return applyOpacity(unitRange(doubleOf(value, 1.0)), &CViewBasePlacement::ownDrawOpacity,
                        &CViewBasePlacement::drawOpacity);
}

CError* CViewBasePlacement::attrOpacity(CAttrValue& value)
{
    const CString& text = textOf(value);
    // A text that is no number reads as 0 here, which makes the view fully transparent rather than
    // opaque.
    double v = isPercentage(text) ? percentage(text, "opacity") : numberText(text, "opacity");
    return applyOpacity(unitRange(v), &CViewBasePlacement::ownOpacity, &CViewBasePlacement::opacity);
}

CError* CViewBasePlacement::attrHint(CAttrValue& value)
{
    hint = textOf(value);
    return nullptr;
}

CError* CViewBasePlacement::attrIsDisabled(CAttrValue& value)
{
    return ZUL_ERROR_PASS(setDisabled(boolOf(value)), fullName());
}

CError* CViewBasePlacement::attrIsHidden(CAttrValue& value)
{
    bool hidden = boolOf(value);
    // Setting the state the view already has ends here and costs no layout run.
    if (hidden == !area->isShown())
        return nullptr;
    area->setShown(!hidden);
    // The area's flag has to be set before this call, because the layout runs at once and must see
    // the new state.
    return ZUL_ERROR_PASS(updatePlacement(), fullName());
}

// Keeps no state of its own: the inverse is stored as "is-hidden", so true is stored as 0, and
// that attribute's handler does the work.
CError* CViewBasePlacement::attrIsVisible(CAttrValue& value)
{
    if (isReadOnly())
        return nullptr;
    CAttrValue* hidden = attrs().findOrInsert(CString("is-hidden"));
    if (!hidden)
        return ZUL_ERROR(fullName(), "@zulstr_CViewBasePlacement_attrIsVisible_NoMemory Out of memory.");
    hidden->setInt(boolOf(value) ? 0 : 1);
    // The value was written straight into the attribute map, so the handler and the listeners are
    // called by hand. The handler goes first, so that listeners find the area already updated; if
    // it fails, they are not told.
    if (CError* error = callAttrHandler(CString("is-hidden"), *hidden, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(notifyAttrListeners(CString("is-hidden"), *hidden), fullName());
}

CError* CViewBasePlacement::attrIsInlineVertical(CAttrValue& value)
{
    // Only sets the area's flag; unlike attrIsHidden, this handler does not call updatePlacement.
    area->setInlineVertical(boolOf(value));
    return nullptr;
}

CError* CViewBasePlacement::attrIsNewInlineRow(CAttrValue& value)
{
    area->setNewInlineRow(boolOf(value));
    return nullptr;
}

} // namespace zul
