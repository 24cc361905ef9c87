#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClient;
class CUIParam;

// One undo step for a gesture over several UI parameters, often in several
// groups: keeps one edit transaction of the interface client open, attaches
// the bridges of the parameters that take part, and at the end commits it
// under a text naming what really changed (or cancels it when nothing did).
// After init one transaction is always open for the next gesture. A plain
// member of its owner, which calls close from its deinit; an owner that does
// not has the waiting transaction cancelled at the group's end. The client
// forgets the group's pointer to it when it goes first (and cancels the
// transaction itself).
class CUIParamUndoGroup {
public:
    CUIParamUndoGroup() = default;
    ~CUIParamUndoGroup();
    CUIParamUndoGroup(const CUIParamUndoGroup&) = delete;
    CUIParamUndoGroup& operator=(const CUIParamUndoGroup&) = delete;

    // Stores the client and opens the first transaction; returns its id.
    int32_t init(CAudioInterfaceClient* client);
    // Lets a parameter take part before its first change of the gesture.
    void addParam(CUIParam* param);
    // Ends the gesture (text: the owner's name for it, empty: the parameter
    // names decide); returns the id of the next open transaction.
    int32_t commit(const CString& text);
    // As commit with an empty text; the next transaction is mergeable.
    int32_t commitContinuous();
    // Ends the gesture without an undo step.
    int32_t cancel();
    // At the owner's end: the transaction waiting for a gesture is cancelled
    // and the bridges let go, so that nothing stays open on the audio side.
    void close();

    // The two steps of a commit.
    void collectChanges(int index);
    CString buildDescription(const CString& text) const;

    int32_t transactionId() const { return m_transaction; }
    int paramCount() const { return m_params.count(); }

private:
    // Commits (or, with nothing changed, cancels) the open transaction.
    void finishTransaction(const CString& text);
    void detachAll();
    bool bridgeWrittenByAnother(int index) const;
    int32_t endGesture(bool mergeableNext);

    CArray<CUIParam*> m_params;
    CAudioInterfaceClient* m_client = nullptr;
    // Group name to the names of the parameters changed in it, ordered by
    // the group names.
    CMap<CString, CStringList> m_changedNames;
    bool m_allSingleGroup = true;
    int32_t m_transaction = -1;
};

} // namespace zul
