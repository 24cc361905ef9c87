#pragma once

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Text/CTextView.h"

#include <cstdint>
#include <ctime>

namespace zul {

class CURLOpener;

// Tag ui:last-check-date: a read-only text that says when the user last
// checked for an update ("title" is the template, each "%date%" replaced by
// the date, e.g. "Apr 22, 2011"; no text at all before the first check).
// Its message "check" opens the version-check page through the child URL
// opener ".url-opener" and stores today's date as the per-user item
// "last-check-date" ('dstr'). The product itself makes no network request:
// the browser gets the opener's fixed address.
class CLastCheckDate : public CTextView {
public:
    // Seconds since 1970 as time() gives them.
    using TimeSource = int64_t (*)();

    CLastCheckDate() = default;
    ~CLastCheckDate() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    virtual CError* onCheck();

    // "Mon d, yyyy" in English from a broken-down local time; empty for a
    // month outside the year.
    static CString dateText(const std::tm& local);
    // The local date of a time; empty when the C runtime cannot convert it.
    static CString localDateText(int64_t seconds);
    // The clock "check" reads (time() unless a test replaces it).
    static void setTimeSource(TimeSource source);

    CString date;
    CString titleTemplate;
    CTarget<CURLOpener*> urlOpener;

private:
    CError* updateTitle();
    // The stored date, or empty when there is none or it does not decode.
    static CString readStoredDate();
    // The address the opener would hand over is a web address.
    bool canOpenPage();
};

} // namespace zul
