#pragma once

#include <cstdint>

namespace zul {

class CError;
class CString;
class CStringList;

// What the preset manager needs of a list view: rows from its value list, a
// selected row, a marked row, the in-place edit and the selection reveal.
// The view raises "selected-paragraph-changed", "paragraph-dbl-clicked" and
// "paragraph-text-changed" on itself; the manager subscribes to them.
class CPresetListView {
public:
    virtual ~CPresetListView() = default;

    // Replaces the rows (texts and values of the view's value list).
    virtual CError* setRows(const CStringList& rows) = 0;
    // The number of rows once the layout is up to date.
    virtual int32_t rowCount() = 0;
    // The current text of row i; empty out of range.
    virtual CString rowText(int32_t row) = 0;
    // -1 for none.
    virtual int32_t selectedRow() = 0;
    // True while the view shows its no-items title instead of rows.
    virtual bool isShowingPlaceholder() = 0;
    // Selects a row without raising an event.
    virtual void selectRow(int32_t row) = 0;
    // Keeps the selection inside the rows, without an event.
    virtual CError* clampSelection() = 0;
    // The row the marker stands in front of (-1: none).
    virtual void setMarkedRow(int32_t row) = 0;
    // Starts the in-place edit of the selected row; with ask, only runs the
    // view's rename question on its target, which starts the edit itself.
    virtual CError* editSelectedRow(bool ask) = 0;
    // Keeps the selected row scrolled into view for the next second.
    virtual void revealSelection() = 0;
};

} // namespace zul
