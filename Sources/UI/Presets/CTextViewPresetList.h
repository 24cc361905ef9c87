#pragma once

#include "UI/Presets/CPresetListView.h"

namespace zul {

class CTextView;

// A text view of the editor's description as one of the preset manager's
// lists: its rows are the texts of the view's value list, its selection and
// marker the wrapper's, its rename the view's in-place edit box. The
// manager owns it and drops it with itself; the view is the manager's
// child, so it lives as long as the manager uses it.
class CTextViewPresetList : public CPresetListView {
public:
    explicit CTextViewPresetList(CTextView& view) : m_view(view) {}

    CError* setRows(const CStringList& rows) override;
    int32_t rowCount() override;
    CString rowText(int32_t row) override;
    int32_t selectedRow() override;
    bool isShowingPlaceholder() override;
    void selectRow(int32_t row) override;
    CError* clampSelection() override;
    void setMarkedRow(int32_t row) override;
    CError* editSelectedRow(bool ask) override;
    void revealSelection() override;

private:
    CTextView& m_view;
};

} // namespace zul
