#pragma once

#include "Platform/CFileDialogRunner.h"

#include <deque>
#include <string>
#include <vector>

namespace zul {

// The native build's dialogs: each run records its request and answers with
// the next scripted list of names (none, a cancel, when the script is empty).
// Tests use it from the thread that runs the dialogs.
class CStandInFileDialogs {
public:
    static CStandInFileDialogs& instance();

    void answerNext(std::vector<std::u16string> names) { m_answers.push_back(std::move(names)); }
    const std::vector<FileDialogSpec>& runs() const { return m_runs; }
    // The position each owner window was asked for, in creation order.
    struct Position {
        int32_t x;
        int32_t y;
    };
    const std::vector<Position>& ownerPositions() const { return m_positions; }
    // Called by the dialog itself while it runs (a test's way to act while
    // the modal loop would be running).
    void (*duringRun)(void* context) = nullptr;
    void* duringRunContext = nullptr;
    void reset();

    std::vector<std::u16string> run(const FileDialogSpec& spec);
    void recordOwner(int32_t x, int32_t y) { m_positions.push_back({x, y}); }

private:
    std::deque<std::vector<std::u16string>> m_answers;
    std::vector<FileDialogSpec> m_runs;
    std::vector<Position> m_positions;
};

} // namespace zul
