#include "Core/CError.h"

#include "Core/CLog.h"

namespace zul {

namespace {

// Drops the leading identifier word ("@zulstr_Class_operation_Id ") and its
// blank; a text starting with '@' but without a blank stays whole.
CString withoutIdentifier(const CString& message)
{
    if (message.at(0) != '@')
        return message;
    int blank = message.find(' ');
    return blank < 0 ? message : message.mid(blank + 1);
}

CString contextLine(const char* sourceFile, int line, const CString& context)
{
    CString text(sourceFile);
    text.append("( ");
    text.append(CString::fromInt(line));
    if (context.isEmpty()) {
        text.append(" )");
    } else {
        text.append(" ) // ");
        text.append(context);
    }
    return text;
}

} // namespace

CError* CError::append(CError* previous, const char* sourceFile, int line, const CString& context,
                       const CString& message, const CString& a1, const CString& a2, const CString& a3,
                       const CString& a4, const CString& a5)
{
    CError* error = previous ? previous : new CError;
    if (!message.isEmpty()) {
        const CString* given[] = {&a1, &a2, &a3, &a4, &a5};
        CStringList args;
        for (const CString* arg : given)
            args.add(*arg);
        error->m_lines.add(withoutIdentifier(message).format(args));
    }
    error->m_lines.add(contextLine(sourceFile, line, context));
    return error;
}

void CError::log(const CError* error)
{
    if (!error)
        return;
    for (int i = 0; i < error->lineCount(); ++i)
        CLog::writeLine(error->line(i));
}

void CError::logAndDelete(CError* error)
{
    log(error);
    delete error;
}

bool CError::extractText(CError* error, CString& text, bool all)
{
    text.assign("");
    if (!error)
        return false;
    int count = all ? error->lineCount() : (error->lineCount() > 0 ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        text.append(error->line(i));
        text.append("\r\n");
    }
    delete error;
    return true;
}

} // namespace zul
