#pragma once

#include "Core/CString.h"
#include "Core/CStringList.h"

namespace zul {

// The report that a failing operation returns instead of a result; null means
// success. Whoever holds the pointer owns the report and either passes it on
// (adding a context line), logs it, shows it or turns it into text, then
// deletes it. The record comes from the C runtime's new, its lines from the
// framework allocator.
//
// Lines: the message (its leading "@zulstr_..." identifier word dropped,
// "%1".."%5" replaced), then one context line per level:
//   <source file>( <line> )   or   <source file>( <line> ) // <context>
class CError {
public:
    // Creates a report (previous null) or extends previous. A non-empty
    // message adds a formatted line; a context line is always added.
    static CError* append(CError* previous, const char* sourceFile, int line, const CString& context,
                          const CString& message, const CString& a1 = CString::emptyString(),
                          const CString& a2 = CString::emptyString(), const CString& a3 = CString::emptyString(),
                          const CString& a4 = CString::emptyString(), const CString& a5 = CString::emptyString());

    // Writes every line to the log; the report stays allocated.
    static void log(const CError* error);
    // Logs the report and deletes it; null does nothing.
    static void logAndDelete(CError* error);
    // The first line (or all lines), each with CR LF, into text; deletes the
    // report. False, with an empty text, for a null report.
    static bool extractText(CError* error, CString& text, bool all);

    int lineCount() const { return m_lines.count(); }
    const CString& line(int index) const { return *m_lines[index]; }

private:
    CError() = default;
    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    CStringList m_lines;
};

} // namespace zul

// A new report with this source position: ZUL_ERROR(context, message, args...)
#define ZUL_ERROR(context, ...) ::zul::CError::append(nullptr, __FILE__, __LINE__, context, __VA_ARGS__)
// Passes a report on with this source position; null stays null.
// The report expression is evaluated once, so it may be the failing call itself.
#define ZUL_ERROR_PASS(error, context)                                                                                 \
    ([&](::zul::CError* zulPassed) {                                                                                   \
        return zulPassed ? ::zul::CError::append(zulPassed, __FILE__, __LINE__, context, ::zul::CString()) : nullptr;  \
    }(error))
