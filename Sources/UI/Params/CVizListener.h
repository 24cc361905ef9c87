#pragma once

namespace zul {

class CAudioVizData;
class CString;

// What shows visualisation data (level meters, spectra): it subscribes to the
// exchange by visualisation name and receives each item when it is due.
class CVizListener {
public:
    virtual ~CVizListener() = default;
    // Drops everything the listener holds or shows, as if no data had come.
    virtual void clearVizData() = 0;
    // One item that is due now, under the name it arrived with; valid only
    // during the call.
    virtual void handleVizData(const CString& vizName, CAudioVizData* item) = 0;
};

} // namespace zul
