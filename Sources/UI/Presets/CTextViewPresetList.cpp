#include "UI/Presets/CTextViewPresetList.h"

#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CValueList.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CRenderClock.h"

namespace zul {

// The value list raises "values-changed", on which the view rebuilds its
// paragraphs; a view without a value list shows no rows of the manager.
CError* CTextViewPresetList::setRows(const CStringList& rows)
{
    if (!m_view.textSourceValueList)
        return nullptr;
    return ZUL_ERROR_PASS(m_view.textSourceValueList->setItems(rows), m_view.fullName());
}

int32_t CTextViewPresetList::rowCount()
{
    if (!m_view.wrapper || m_view.isShowingNoItems)
        return 0;
    m_view.wrapper->updateLayout();
    return m_view.wrapper->paragraphCount();
}

CString CTextViewPresetList::rowText(int32_t row)
{
    if (row < 0 || row >= rowCount())
        return CString();
    return m_view.wrapper->getParagraph(row).text;
}

int32_t CTextViewPresetList::selectedRow()
{
    return m_view.wrapper ? m_view.wrapper->selectedParagraph : -1;
}

bool CTextViewPresetList::isShowingPlaceholder()
{
    return m_view.isShowingNoItems != 0;
}

void CTextViewPresetList::selectRow(int32_t row)
{
    if (!m_view.wrapper)
        return;
    m_view.wrapper->setSelectedParagraph(row);
    m_view.invalidate();
}

CError* CTextViewPresetList::clampSelection()
{
    return ZUL_ERROR_PASS(m_view.clampSelectedParagraph(false), m_view.fullName());
}

void CTextViewPresetList::setMarkedRow(int32_t row)
{
    if (!m_view.wrapper)
        return;
    m_view.wrapper->setMarkedParagraph(row);
    m_view.invalidate();
}

CError* CTextViewPresetList::editSelectedRow(bool ask)
{
    return ZUL_ERROR_PASS(m_view.editParagraph(-1, ask), m_view.fullName());
}

// Each layout update within the next second scrolls the selected row into
// view, so the row stays in sight while the list is rebuilt around it.
void CTextViewPresetList::revealSelection()
{
    m_view.remeasureUntil = CRenderClock::now() + 1;
    if (m_view.area)
        m_view.area->addPendingUpdate();
}

} // namespace zul
