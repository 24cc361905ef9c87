#include "Platform/Posix/CStandInFileDialogs.h"

namespace zul {

CStandInFileDialogs& CStandInFileDialogs::instance()
{
    static CStandInFileDialogs dialogs;
    return dialogs;
}

void CStandInFileDialogs::reset()
{
    m_answers.clear();
    m_runs.clear();
    m_positions.clear();
    duringRun = nullptr;
    duringRunContext = nullptr;
}

std::vector<std::u16string> CStandInFileDialogs::run(const FileDialogSpec& spec)
{
    m_runs.push_back(spec);
    if (duringRun)
        duringRun(duringRunContext);
    if (m_answers.empty())
        return {};
    std::vector<std::u16string> names = std::move(m_answers.front());
    m_answers.pop_front();
    return names;
}

} // namespace zul
