// The update pass: queued re-layouts, then the Total and Clip rectangles of
// the changed areas, then the compact sizes the views measure, repeated
// while the views' answers make more work.
#include "UI/Layout/CViewArea.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Layout/CViewAreaUpdateHandler.h"

namespace zul {

namespace {

bool hasEntries(const CViewAreaList* list)
{
    return list && !list->isEmpty();
}

} // namespace

// Views whose answers keep queueing each other would never let the pass end:
// it stops after a bounded number of repetitions, and what is still queued
// is taken up by the next update.
CError* CViewArea::runUpdatePass()
{
    for (int repetition = 0; repetition < kMaxPassRepetitions; ++repetition) {
        if (CError* error = relayoutQueued())
            return ZUL_ERROR_PASS(error, CString());
        // Values cut off by the store's level limit are finished before any
        // rectangle is read from them.
        m_store->resumeCutOff();
        if (CError* error = recomputeChanged())
            return ZUL_ERROR_PASS(error, CString());
        if (hasEntries(m_store->changedList()))
            continue;
        if (!hasEntries(m_store->compactSizeList()))
            return nullptr;
        if (CError* error = measureCompactSizes())
            return ZUL_ERROR_PASS(error, CString());
    }
    CString line("Layout update stopped after ");
    line += CString::fromInt(kMaxPassRepetitions);
    line += " repetitions; the remaining work waits for the next update";
    writeLogLine(line);
    return nullptr;
}

// An area that fails (its store is full) and the ones after it stay queued.
CError* CViewArea::relayoutQueued()
{
    CViewAreaList* list = m_store->takeRelayout();
    CError* error = nullptr;
    for (int i = 0; list && i < list->count() && !error; ++i) {
        error = (*list)[i]->relayout();
        for (int rest = i; error && rest < list->count(); ++rest)
            m_store->queueRelayout((*list)[rest]);
    }
    delete list;
    return error;
}

// A failing delivery ends the step, and the areas not yet handled go back
// into the changed list rather than keeping stale rectangles.
CError* CViewArea::recomputeChanged()
{
    CViewAreaList* list = m_store->takeChanged();
    if (!list)
        return nullptr;
    for (CViewArea* area : *list)
        area->m_isPending = true;
    CError* error = nullptr;
    for (int i = 0; i < list->count() && !error; ++i) {
        if ((*list)[i]->m_isPending)
            error = (*list)[i]->recomputeRects();
        for (int rest = i + 1; error && rest < list->count(); ++rest)
            m_store->markChanged((*list)[rest]);
    }
    delete list;
    return ZUL_ERROR_PASS(error, CString());
}

CError* CViewArea::measureCompactSizes()
{
    CViewAreaList* list = m_store->takeCompactSize();
    CError* error = nullptr;
    for (int i = 0; list && i < list->count() && !error; ++i) {
        CViewAreaUpdateHandler* owner = (*list)[i]->m_owner;
        error = owner ? owner->updateCompactSize() : nullptr;
        for (int rest = i + 1; error && rest < list->count(); ++rest)
            m_store->queueCompactSize((*list)[rest]);
    }
    delete list;
    return ZUL_ERROR_PASS(error, CString());
}

// A hidden area hears of every recomputation, with zero rectangles; its
// stored Clip stays and it stays pending.
CError* CViewArea::deliverHidden()
{
    m_total = CRectD();
    if (!m_owner)
        return nullptr;
    return ZUL_ERROR_PASS(m_owner->handleViewAreaUpdate(CRectD(), CRectD()), CString());
}

CError* CViewArea::recomputeRects()
{
    if (!m_isVisible)
        return deliverHidden();
    CRectD total;
    CRectD clip;
    computeOwnRects(total, clip);
    if (!clip.isEmpty())
        clip = spread(clip);
    if (!total.isEmpty())
        total = spread(total);
    if (CError* error = clipByUnclipLevel(clip))
        return ZUL_ERROR_PASS(error, CString());
    if (clip.isSame(m_clip) && total.isSame(m_total) && !m_isForced) {
        m_isPending = false;
        return nullptr;
    }
    m_clip = clip;
    m_total = total;
    m_isForced = false;
    if (m_owner)
        if (CError* error = m_owner->handleViewAreaUpdate(m_total, m_clip))
            return ZUL_ERROR_PASS(error, CString());
    m_store->queueRedraw(this);
    m_isPending = false;
    return nullptr;
}

// Total is the whole scrolled content of a scrollable area, Clip its
// viewport without the scroller bands.
void CViewArea::computeOwnRects(CRectD& total, CRectD& clip) const
{
    clip = {value(kX), value(kY), value(kWidth), value(kHeight)};
    total = clip;
    if (!m_isScrollable)
        return;
    clip.width -= value(kScrollerWidth);
    clip.height -= value(kScrollerHeight);
    const double ratioX = value(kRatioX);
    const double ratioY = value(kRatioY);
    total.x = clip.x - (value(kOffsetX) * clip.width) / ratioX;
    total.y = clip.y - (value(kOffsetY) * clip.height) / ratioY;
    total.width = clip.width / ratioX;
    total.height = clip.height / ratioY;
}

CRectD CViewArea::spread(const CRectD& rect) const
{
    const double left = m_spreadLeft;
    const double top = m_spreadTop;
    return {rect.x - left, rect.y - top, rect.width + (left + static_cast<double>(m_spreadRight)),
            rect.height + (top + static_cast<double>(m_spreadBottom))};
}

CError* CViewArea::clipByUnclipLevel(CRectD& rect)
{
    if (m_unclipLevel == kUnclipToWindow) {
        clipToWindow(rect);
        return nullptr;
    }
    if (m_unclipLevel == kUnclipToScrollers)
        return ZUL_ERROR_PASS(clipByAncestors(rect, 0, true), CString());
    return ZUL_ERROR_PASS(clipByAncestors(rect, m_unclipLevel, false), CString());
}

void CViewArea::clipToWindow(CRectD& rect) const
{
    if (rect.isEmpty())
        return;
    const CRectD& window = m_root->m_clip;
    rect = window.isEmpty() ? CRectD() : rect.clampedInto(window);
}

// The walk goes up from this area; a parent still waiting in the changed
// list is recomputed first, so that its stored rectangles are current. With
// scrollersOnly only scrollable ancestors clip and a hidden one ends the walk
// as it is; otherwise the ancestors within the unclip level clip, and a hidden
// one among them empties the rectangle.
CError* CViewArea::clipByAncestors(CRectD& rect, int level, bool scrollersOnly)
{
    for (CViewArea* walker = this; walker; walker = walker->m_parent, --level) {
        CViewArea* parent = walker->m_parent;
        if (walker->m_placement == kWindowOverlay) {
            clipToWindow(rect);
            return nullptr;
        }
        if (!parent)
            return nullptr;
        if (parent->m_isPending)
            if (CError* error = parent->recomputeRects())
                return ZUL_ERROR_PASS(error, CString());
        const bool clips = scrollersOnly ? parent->m_isScrollable : level < 1;
        if (!parent->m_isVisible) {
            if (clips && !scrollersOnly)
                rect = CRectD();
            return nullptr;
        }
        if (clips)
            walker->clipAgainstParent(rect);
    }
    return nullptr;
}

// This area (the walker) clipped by its parent: first by the parent's
// content box (the whole Total for an overlay), then by the parent's Clip.
// A scroller reaches into the parent's scroller bands instead.
void CViewArea::clipAgainstParent(CRectD& rect) const
{
    const CViewArea& parent = *m_parent;
    CRectD box = parent.m_total;
    if (m_placement != kOverlay) {
        const double left = parent.value(kInnerLeft);
        const double top = parent.value(kInnerTop);
        box = {box.x + left, box.y + top, (box.width - left) - parent.value(kInnerRight),
               (box.height - top) - parent.value(kInnerBottom)};
    }
    CRectD clip = parent.m_clip;
    const bool isInBands = m_isInScroller && parent.m_isScrollable;
    if (isInBands) {
        clip.width += parent.value(kScrollerWidth);
        clip.height += parent.value(kScrollerHeight);
    }
    if (!isInBands && !rect.isEmpty())
        rect = box.isEmpty() ? CRectD() : rect.clampedInto(box);
    if (!rect.isEmpty())
        rect = clip.isEmpty() ? CRectD() : rect.clampedInto(clip);
}

} // namespace zul
