/*
 * Runs the vote on whether windows may close. A caller creates a queue, adds root views and starts
 * it; startQueue then puts the question to one view after another. The answers come back as
 * messages, which record a vote and let checkQueue decide. As an answer may arrive inside the
 * question itself, a queue can be completed or erased while startQueue is still looping.
 */
#include "UI/Views/CWindowCloser.h"

#include "Core/CError.h"
#include "UI/Views/CView.h"

namespace zul {

void CWindowCloser::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowCloser, "confirm-close-window", onConfirmCloseWindow);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowCloser, "deny-close-window", onDenyCloseWindow);
}

// The pointer leads into the map's node and is void once that queue is erased; null means the
// queue is over or never existed.
CWindowCloseQueue* CWindowCloser::queue(int32_t queueId) const
{
    auto* node = m_queues.find(queueId);
    return node ? &node->value : nullptr;
}

int32_t CWindowCloser::createQueue(const CString& target)
{
    const int32_t id = m_nextQueueId++;
    if (auto* node = m_queues.findOrInsert(id)) {
        node->value.id = id;
        node->value.target = target;
    }
    return id;
}

void CWindowCloser::addQueueWindow(int32_t queueId, const CString& window)
{
    CWindowCloseQueue* closing = queue(queueId);
    if (!closing)
        return;
    // A window registered twice is listed once: an answer marks the first
    // entry of its name, so a second entry would wait for ever.
    for (const CString* listed : closing->windows)
        if (*listed == window)
            return;
    // The three arrays share one index and must grow together.
    closing->windows.add(window);
    closing->answered.add(false);
    closing->allowed.add(false);
}

CError* CWindowCloser::startQueue(int32_t queueId)
{
    for (int i = 0;; ++i) {
        CWindowCloseQueue* closing = queue(queueId);
        if (!closing)
            return nullptr;
        if (i >= closing->windows.count())
            break;
        CError* error = nullptr;
        // When windows A and B both confirm at once, B's answer completes the queue inside
        // askWindow, which then returns false with a null error.
        if (!askWindow(queueId, i, error))
            return error;
    }
    return ZUL_ERROR_PASS(checkQueue(queueId), fullName());
}

bool CWindowCloser::askWindow(int32_t queueId, int i, CError*& error)
{
    CView* view = nullptr;
    if (CError* missing = findObjectChecked(view, *queue(queueId)->windows[i])) {
        error = ZUL_ERROR_PASS(missing, fullName());
        return false;
    }
    CAttrMap attrs;
    attrs.findOrInsert(CString("queue-id"))->setInt(queueId);
    attrs.findOrInsert(CString("window-closer"))->setFromCString(fullName());
    if (CError* failed = view->runEvent(CString("pre-close-window"), attrs)) {
        // A view that cannot answer, or whose answer failed, ends the
        // request quietly: nothing closes.
        delete failed;
        m_queues.erase(queueId);
        return false;
    }
    return queue(queueId) != nullptr;
}

// An unknown id or window name changes nothing; a second answer from the same window replaces its
// first while the queue is open.
void CWindowCloser::setWindowAnswer(int32_t queueId, const CString& window, bool allowed)
{
    CWindowCloseQueue* closing = queue(queueId);
    if (!closing)
        return;
    for (int i = 0; i < closing->windows.count(); ++i) {
        if (*closing->windows[i] == window) {
            closing->answered[i] = true;
            closing->allowed[i] = allowed;
            return;
        }
    }
}

// Votes count in list order: with the first window silent and the second refusing this gives
// false, and true once the first has confirmed.
bool CWindowCloser::isQueueDenied(int32_t queueId) const
{
    const CWindowCloseQueue* closing = queue(queueId);
    if (!closing)
        return false;
    for (int i = 0; i < closing->windows.count(); ++i) {
        if (!closing->answered[i])
            return false;
        if (!closing->allowed[i])
            return true;
    }
    return false;
}

CError* CWindowCloser::checkQueue(int32_t queueId)
{
    CWindowCloseQueue* closing = queue(queueId);
    if (!closing)
        return nullptr;
    // A denial recorded before the earlier windows answered is reported as
    // soon as they have; left open, the queue could never complete.
    if (isQueueDenied(queueId)) {
        m_queues.erase(queueId);
        return nullptr;
    }
    for (int i = 0; i < closing->windows.count(); ++i)
        if (!closing->answered[i] || !closing->allowed[i])
            return nullptr;
    // The target is resolved before the queue goes, since its name is stored there. The queue is
    // erased before the event, so an answer arriving during the close finds none and cannot start
    // it again.
    CObject* target = nullptr;
    if (CError* error = findObjectChecked(target, closing->target))
        return ZUL_ERROR_PASS(error, fullName());
    m_queues.erase(queueId);
    return ZUL_ERROR_PASS(target->runEvent(CString("perform-close-window")), fullName());
}

CError* CWindowCloser::onConfirmCloseWindow(CAttrMap& attrs)
{
    const int32_t queueId = attrs.intAt("queue-id");
    setWindowAnswer(queueId, attrs.textAt("window"), true);
    return ZUL_ERROR_PASS(checkQueue(queueId), fullName());
}

CError* CWindowCloser::onDenyCloseWindow(CAttrMap& attrs)
{
    const int32_t queueId = attrs.intAt("queue-id");
    setWindowAnswer(queueId, attrs.textAt("window"), false);
    return ZUL_ERROR_PASS(checkQueue(queueId), fullName());
}

} // namespace zul
