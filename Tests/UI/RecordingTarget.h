/*
 * Stands in for a window in tests of event translation. Events arriving through runWindowEvent are
 * kept as text lines, while the public fields set the answers to the translation's queries and
 * keep what its setters were given.
 */
#pragma once

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/CWindowEventTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul {

// narrow() changes the string it is called on, so it works on a copy.
inline std::string narrow(const CString& text)
{
    CString copy(text);
    copy.narrow();
    return copy.chars8();
}

// Records each event as "name a=1 b=2" (attributes in name order) and
// answers the translation's questions as the row says.
class RecordingTarget : public CWindowEventTarget {
public:
    std::vector<std::string> events;
    bool trackingLeave = false;
    bool keepsFocus = false;
    CWindowEventTarget* popup = nullptr;
    DeviceContext paintContext = nullptr;
    // A prefix of the whole recorded line, attributes included; null lets every event succeed. A
    // failing event is recorded before its error is returned.
    const char* failingEvent = nullptr;

    CError* runWindowEvent(const CString& name, CAttrMap* attrs) override
    {
        std::string line = narrow(name);
        if (attrs)
            for (auto entry = attrs->begin(); entry != attrs->end(); ++entry) {
                // intForm is meant for integers, so any other kind of attribute fails the test.
                EXPECT_EQ(entry.value().kind(), CAttrValue::kInt) << narrow(entry.key());
                line += " " + narrow(entry.key()) + "=" + std::to_string(entry.value().intForm());
            }
        events.push_back(line);
        if (failingEvent && line.rfind(failingEvent, 0) == 0)
            return ZUL_ERROR(CString(), "event failed");
        return nullptr;
    }
    bool isTrackingLeave() const override { return trackingLeave; }
    void setTrackingLeave(bool tracking) override { trackingLeave = tracking; }
    void contentSize(double& width, double& height) const override
    {
        // Neither size is whole, so callers that need pixels have to round.
        width = 100.5;
        height = 50.4;
    }
    void setPaintContext(DeviceContext context) override { paintContext = context; }
    CWindowEventTarget* popupWindow() override { return popup; }
    bool keepsFocusWith(WindowHandle) override { return keepsFocus; }
};

} // namespace zul
