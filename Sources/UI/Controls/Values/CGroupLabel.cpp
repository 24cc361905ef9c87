#include "UI/Controls/Values/CGroupLabel.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Params/CValueList.h"

namespace zul {

void CGroupLabel::registerMembers(CClassInfo* info)
{
    CTextViewAutoScroll::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CGroupLabel, "audio-routing-change", onAudioRoutingChange);
}

CError* CGroupLabel::initChilds()
{
    if (CError* error = CTextViewAutoScroll::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    CValueList* list = nullptr;
    if (CError* error = findObjectByAttr(list, CString("audio-routing-labels"), true))
        return ZUL_ERROR_PASS(error, fullName());
    valueList = list;
    listenObject(valueList->fullName(), CString("values-changed"), CString("audio-routing-change"));
    return ZUL_ERROR_PASS(onAudioRoutingChange(), fullName());
}

CString CGroupLabel::joinedLabels(const CStringList& texts)
{
    CString joined;
    for (int i = 0; i < texts.count(); ++i) {
        if (i > 0)
            joined.append(", ");
        joined.append(*texts[i]);
    }
    if (joined.isEmpty())
        joined = CString("No active channels");
    return joined;
}

// Before the list is bound there is nothing to show; the text stays as its
// title set it.
CError* CGroupLabel::onAudioRoutingChange()
{
    if (!valueList)
        return nullptr;
    // Channel labels are the user's texts: shown as they stand, markup
    // included, never read as attribute references.
    return ZUL_ERROR_PASS(setAttrStringLiteral(CString("title"), joinedLabels(valueList->texts()), true), fullName());
}

} // namespace zul
