#pragma once

#include "UI/Text/CTextViewAutoScroll.h"

namespace zul {

class CValueList;

// Tag ui:group-label: a one-line text naming the input channels routed to
// the selected channel group, the item texts of the value list that
// "audio-routing-labels" names joined by ", ", or "No active channels".
// The text is rebuilt on every "values-changed" of the list. A list wider
// than the label slides while the pointer is over it, with the arrow
// children "auto-scroll-arrow-left" and "-right" at the clipped ends.
class CGroupLabel : public CTextViewAutoScroll {
public:
    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    virtual CError* onAudioRoutingChange();

    // The label's text for the item texts of a list.
    static CString joinedLabels(const CStringList& texts);

    CValueList* valueList = nullptr;
};

} // namespace zul
