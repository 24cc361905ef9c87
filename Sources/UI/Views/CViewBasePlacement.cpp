/*
 * Gives a view its place in the tree: its layout area, stacking order, cumulative opacity,
 * disabled state and redraw requests. init takes a root or a child path; a child borrows its root
 * and its parent area from the parent view, so parents must be initialised before their children.
 * Later changes of opacity or disabling run down the tree through the child views, while questions
 * such as isDisabled walk up through parentPlacement until the root's null parent ends the walk.
 * Redraw requests are gathered in the view and queued with the area's store. The border and number
 * parsers turn attribute text into layout values and log what they cannot read.
 */
#include "UI/Views/CViewBasePlacement.h"

#include "Core/CApplication.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CSectorMap.h"

#include <climits>
#include <cmath>

namespace zul {

namespace {

// Sums of z-indexes are formed in 64 bits and clamped here, so INT32_MAX plus 1 stays INT32_MAX
// instead of wrapping to a negative index.
int32_t saturatedInt(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// A plus sign is not accepted here; parseBorder skips a single one at the start of the number, so
// "L+3" is valid and "L3+" is not.
bool isBorderNumberUnit(uint32_t c)
{
    return c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The side flags of one token's letters; index of the number part, or -1
// when the token has none.
int readSideLetters(const CString& token, bool& add, bool (&sides)[4])
{
    // The order of the letters fixes the meaning of the sides array and must match the outputs
    // array in parseBorder.
    static const char kLetters[] = "LTRB";
    for (int i = 0; i < token.length(); ++i) {
        uint32_t c = token.at(i);
        if (c == '*') {
            add = true;
            continue;
        }
        uint32_t upper = c >= 'a' && c <= 'z' ? c - 32 : c;
        int side = 0;
        while (side < 4 && uint32_t(kLetters[side]) != upper)
            ++side;
        // The first character that is neither "*" nor a side letter starts the number: "*L5" sets
        // add and the left side and returns 2.
        if (side == 4)
            return i;
        sides[side] = true;
    }
    return -1;
}

} // namespace

CViewBasePlacement::~CViewBasePlacement()
{
    // The area and the sector map are owned by the view; the parent and root pointers are borrowed
    // and left alone.
    delete area;
    delete sectorMap;
}

double CViewBasePlacement::uiScale() const
{
    // Until init has created the area, the application-wide scale stands in for the store's.
    return area ? area->store().uiScale() : CApplication::uiScale();
}

// ---- initialisation

CError* CViewBasePlacement::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    isDebug = getAttrBool(CString("is-debug"), false);
    traceName = fullName();
    CError* error = getAttrBool(CString("is-root-view"), false) ? initRootPlacement() : initChildPlacement();
    // Both helpers have already put the view's name to their errors, so the error goes back as it
    // is.
    if (error)
        return error;
    // The cumulative opacities multiply along parentPlacement, which the helpers above have just
    // set, so they cannot be computed earlier.
    updateOpacity();
    updateDrawOpacity();
    return nullptr;
}

CError* CViewBasePlacement::initRootPlacement()
{
    CViewArea* created = nullptr;
    // The new area is built in a local first: a failure leaves the old one in place, and a
    // repeated init frees the old one instead of losing it.
    if (CError* error = CViewArea::create(this, nullptr, false, created))
        return ZUL_ERROR_PASS(error, fullName());
    delete area;
    area = created;
    // A root is its own root and has no parent, which is what stops the upward walks in isDisabled
    // and cumulativeOpacity.
    rootPlacement = this;
    parentPlacement = nullptr;
    isDecorative = getAttrBool(CString("is-decorative"), false);
    isDynamic = false;
    zIndex = 0;
    delete sectorMap;
    sectorMap = new CSectorMap;
    if (!sectorMap)
        return ZUL_ERROR(fullName(), "@zulstr_CViewBasePlacement_init_NoMemory Out of memory.");
    return nullptr;
}

CError* CViewBasePlacement::initChildPlacement()
{
    // The cast also yields null when the parent exists but is no view, so both cases end in the
    // same error.
    parentPlacement = dynamic_cast<CViewBasePlacement*>(parent());
    if (!parentPlacement)
        return ZUL_ERROR(fullName(), "@zulstr_CViewBasePlacement_init_NoParentView Unable to locate parent view.");
    rootPlacement = parentPlacement->rootPlacement;
    // Either pointer is missing when the parent has not been initialised; going on would build an
    // area without a parent area.
    if (!rootPlacement || !parentPlacement->area)
        return ZUL_ERROR(fullName(), "@zulstr_CViewBasePlacement_init_NoRootView Unable to locate root view.");
    isScrollable = getAttrBool(CString("is-scrollable"), false);
    CViewArea* created = nullptr;
    if (CError* error = CViewArea::create(this, parentPlacement->area, isScrollable, created))
        return ZUL_ERROR_PASS(error, fullName());
    delete area;
    area = created;
    initUnclipLevel();
    isDecorative = getAttrBool(CString("is-decorative"), false);
    // Being dynamic is inherited from the parent, yet "is-force-non-dynamic" overrides both the
    // inherited and the own setting. Children then inherit the result.
    isDynamic = parentPlacement->isDynamic || getAttrBool(CString("is-dynamic"), false);
    if (getAttrBool(CString("is-force-non-dynamic"), false))
        isDynamic = false;
    // Must follow the lines above, since the default z-index depends on isDynamic.
    initZIndex();
    return nullptr;
}

void CViewBasePlacement::initUnclipLevel()
{
    // An own level other than 0 wins. Otherwise a positive parent level grows by one per
    // generation (parent 2, child 3, grandchild 4) and stops at INT32_MAX, a negative one is
    // passed on unchanged, and 0 leaves the new area as it was created.
    int32_t level = getAttrInt(CString("unclip-level"), 0);
    if (level != 0) {
        area->setUnclipLevel(level);
        return;
    }
    int32_t inherited = parentPlacement->area->unclipLevel();
    if (inherited > 0)
        area->setUnclipLevel(inherited == INT32_MAX ? inherited : inherited + 1);
    else if (inherited < 0)
        area->setUnclipLevel(inherited);
}

void CViewBasePlacement::initZIndex()
{
    CString text = getAttrStringCopy(CString("z-index"));
    // Here -1 stands for "not set", so a relative index that comes out as exactly -1 is replaced
    // by the default too.
    zIndex = -1;
    if (text.find(' ') >= 0 && relativeZIndex(text) && zIndex != -1)
        return;
    zIndex = defaultZIndex(text);
}

// "N path": N above the view at path. False when path names no view.
bool CViewBasePlacement::relativeZIndex(const CString& text)
{
    int blank = text.find(' ');
    CString path = text.mid(blank + 1);
    auto* target = dynamic_cast<CViewBasePlacement*>(findObject(path));
    if (!target) {
        CString line("Z-index target not found: ");
        line.append(path);
        if (!fullName().isEmpty()) {
            line.append(" // ");
            line.append(fullName());
        }
        writeLogLine(line);
        return false;
    }
    // The target's index is copied as it stands now, and later changes to it are not followed.
    // With a target at 1100, "2 path" gives 1102; a number that cannot be read counts as 0.
    zIndex = saturatedInt(int64_t(target->zIndex) + text.mid(0, blank).toInt(0));
    return true;
}

int32_t CViewBasePlacement::defaultZIndex(const CString& text)
{
    const char* baseAttr = isDynamic ? "z-index-dynamic-childs" : "z-index-static-childs";
    int64_t base = parentPlacement->getAttrInt(CString(baseAttr), 0);
    // A parent attribute of 0 is the same as none: the parent's own index becomes the base.
    if (base == 0)
        base = parentPlacement->zIndex;
    const int64_t n = parentPlacement->childCount();
    // For a static child of a root at index 0 with 3 children and no base attribute this gives 0 +
    // 3 + 1000, then 300000 more, so 301003; the text "5" lifts it to 301008. The extra step for
    // direct children of the root spreads their indexes far apart, leaving room for their
    // descendants. Dynamic views start 500 higher than static ones.
    int64_t z = base + n + (isDynamic ? 1500 : 1000);
    if (parentPlacement == rootPlacement)
        z += n * 100000;
    bool isInteger = false;
    int shift = text.toInt(0, &isInteger);
    return saturatedInt(isInteger ? z + shift : z);
}

// ---- border syntax

void CViewBasePlacement::parseBorder(const CString& text, double& left, double& top, double& right, double& bottom,
                                     bool round, bool scale) const
{
    // The sides are cleared first and the tokens applied from left to right, so later tokens
    // replace or add to earlier ones. "5 *L3" sets every side to 5 and then adds 3 on the left,
    // giving 8, 5, 5, 5.
    double* outputs[4] = {&left, &top, &right, &bottom};
    for (double* out : outputs)
        *out = 0;
    CStringList tokens;
    text.split(tokens, ' ', true);
    for (const CString* token : tokens) {
        bool add = false;
        bool sides[4] = {false, false, false, false};
        int numberAt = readSideLetters(*token, add, sides);
        // A token of letters without a number changes nothing.
        if (numberAt < 0)
            continue;
        CString number = token->mid(numberAt + (token->at(numberAt) == '+' ? 1 : 0));
        for (int i = 0; i < number.length(); ++i) {
            if (!isBorderNumberUnit(number.at(i))) {
                CString line("Invalid border syntax: '");
                line.append(text);
                line.append("' (2)");
                if (!fullName().isEmpty()) {
                    line.append(" // ");
                    line.append(fullName());
                }
                writeLogLine(line);
                // A bad character ends the whole parse: sides set by earlier tokens keep their
                // values and later tokens are not read.
                return;
            }
        }
        double value = 0;
        parseDecimalText(number, value);
        // Scaling comes before rounding, so 3 at scale 1.25 becomes 3.75 and then 4. Tokens are
        // rounded one by one: "1 *1" at that scale gives 1 + 1 = 2, not the rounded sum of 2.5.
        if (scale)
            value *= uiScale();
        if (round)
            value = roundHalfAwayFromZero(value);
        // A token that names no side applies to all four.
        bool any = sides[0] || sides[1] || sides[2] || sides[3];
        for (int side = 0; side < 4; ++side) {
            if (any && !sides[side])
                continue;
            *outputs[side] = add ? *outputs[side] + value : value;
        }
    }
}

// ---- numbers

double CViewBasePlacement::numberText(const CString& text, const char* attr) const
{
    double value = 0;
    // Infinite and NaN results are refused along with unreadable text, so callers get a finite
    // number in every case.
    if (parseDecimalText(text, value) && std::isfinite(value))
        return value;
    CString line("Not a number in ");
    line.append(attr);
    line.append(": '");
    line.append(text);
    line.append("', 0 used");
    if (!fullName().isEmpty()) {
        line.append(" // ");
        line.append(fullName());
    }
    writeLogLine(line);
    return 0;
}

bool CViewBasePlacement::isPercentage(const CString& text)
{
    return text.length() > 0 && text.at(text.length() - 1) == '%';
}

double CViewBasePlacement::percentage(const CString& text, const char* attr) const
{
    // The last character is dropped unseen, so callers must check isPercentage first: "50%" gives
    // 0.5, but a bare "50" would be read as 5 and give 0.05.
    return numberText(text.mid(0, text.length() - 1), attr) / 100.0;
}

// ---- disabling and redraw

CError* CViewBasePlacement::setDisabled(bool disabled)
{
    if (isDisabledFlag == disabled)
        return nullptr;
    isDisabledFlag = disabled;
    // Sent when enabling as well as disabling; the base handler for "mouse-exit" clears the hover
    // state, so the view does not keep its hover look across the change.
    if (CError* error = runEvent(CString("mouse-exit")))
        return ZUL_ERROR_PASS(error, fullName());
    invalidate();
    // The children's own flags stay as they are, but isDisabled looks at the ancestors, so their
    // answer may have changed and they need drawing again.
    invalidateChildViews();
    return nullptr;
}

void CViewBasePlacement::invalidateChildViews()
{
    for (int i = 0; i < childCount(); ++i) {
        if (auto* child = dynamic_cast<CViewBasePlacement*>(childAt(i))) {
            child->invalidate();
            child->invalidateChildViews();
        }
    }
}

void CViewBasePlacement::invalidate()
{
    // Render passes are numbered from 1, so 0 matches none of them and the view is prepared again
    // before its next drawing.
    preparedPass = 0;
    isWholeInvalid = true;
    if (area)
        area->store().queueRedraw(area);
}

void CViewBasePlacement::invalidateRect(const CRectD& r)
{
    if (r.isEmpty() || !area)
        return;
    if (!pendingRects.isEmpty() && isWholeInvalid)
        return;
    preparedPass = 0;
    // The list takes its whole room at the first change, so a view that
    // changes in parts every pass never takes memory again; more parts than
    // that in one pass redraw the view whole, which draws the same pixels.
    if (pendingRects.count() >= pendingRectRoom || !pendingRects.reserve(pendingRectRoom))
        isWholeInvalid = true;
    else {
        // The rectangle comes in relative to the view and is stored shifted by the origin of the
        // total area: (5, 5) in a view at (100, 40) becomes (105, 45), with the size unchanged.
        const CRectD& total = area->total();
        pendingRects.add(CRectD{r.x + total.x, r.y + total.y, r.width, r.height});
    }
    area->store().queueRedraw(area);
}

bool CViewBasePlacement::isDisabled() const
{
    for (const CViewBasePlacement* view = this; view; view = view->parentPlacement) {
        if (view->isDisabledFlag)
            return true;
    }
    return false;
}

// ---- opacity

double CViewBasePlacement::cumulativeOpacity(double CViewBasePlacement::*own) const
{
    // The member pointer selects which own factor is multiplied, so one walk serves both
    // opacities. An own value of 0.5 under a parent with 0.8 gives 0.4.
    double product = 1.0;
    for (const CViewBasePlacement* view = this; view; view = view->parentPlacement)
        product *= view->*own;
    return product;
}

// Recomputes the cumulative value and follows it down while it changes.
void CViewBasePlacement::propagate(double CViewBasePlacement::*own, double CViewBasePlacement::*total)
{
    double previous = this->*total;
    this->*total = cumulativeOpacity(own);
    // When the product has not moved, the subtree is not visited, because its products depend on
    // this view through the same factors.
    if (std::fabs(this->*total - previous) <= kSameWithin)
        return;
    for (int i = 0; i < childCount(); ++i) {
        if (auto* child = dynamic_cast<CViewBasePlacement*>(childAt(i)))
            child->propagate(own, total);
    }
}

void CViewBasePlacement::updateOpacity()
{
    propagate(&CViewBasePlacement::ownOpacity, &CViewBasePlacement::opacity);
}

void CViewBasePlacement::updateDrawOpacity()
{
    propagate(&CViewBasePlacement::ownDrawOpacity, &CViewBasePlacement::drawOpacity);
}

CError* CViewBasePlacement::applyOpacity(double value, double CViewBasePlacement::*own,
                                         double CViewBasePlacement::*total)
{
    // The comparison is with the own factor, not the cumulative one, so a repeated value costs
    // neither a walk through the children nor a redraw.
    if (std::fabs(value - this->*own) <= kSameWithin)
        return nullptr;
    // Must be stored before propagate runs, since this view and its descendants read it again
    // while multiplying up the tree.
    this->*own = value;
    propagate(own, total);
    invalidate();
    return nullptr;
}

void CViewBasePlacement::setOpacity(double value)
{
    // The result can be dropped, as applyOpacity returns null on both of its paths.
    applyOpacity(value, &CViewBasePlacement::ownOpacity, &CViewBasePlacement::opacity);
}

} // namespace zul
