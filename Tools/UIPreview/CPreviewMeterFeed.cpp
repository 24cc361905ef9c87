/*
 * Turns dB values written as attributes into meter items and hands them to the listeners of a
 * level meter. Initialisation checks that the meter can be found and subscribes to the window's
 * render event. The pass counter then lets the first two events feed the meter, priming first and
 * the levels second, and ignores later ones.
 */
#include "UIPreview/CPreviewMeterFeed.h"

#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Controls/Meters/CLevelMeterBase.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace zul {

namespace {

std::vector<double> numbersOf(const CString& text)
{
    std::string plain;
    for (int i = 0; i < text.length(); ++i)
        plain.push_back(char(text.at(i) & 0x7F));
    std::istringstream in(plain);
    std::vector<double> numbers;
    for (double v = 0.0; in >> v;)
        numbers.push_back(v);
    return numbers;
}

double linearOf(double decibels)
{
    // This is the amplitude scale: 0 dB gives 1 and -20 dB gives 0.1.
    return std::pow(10.0, decibels / 20.0);
}

} // namespace

void CPreviewMeterFeed::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CPreviewMeterFeed, "render", onRender);
}

CError* CPreviewMeterFeed::initChilds()
{
    if (CError* error = CObject::initChilds())
        return error;
    // The pointer is not kept, as feed looks the meter up again; an error from the search fails
    // initialisation before the subscription.
    CLevelMeterBase* meter = nullptr;
    if (CError* error = findObjectByAttr(meter, CString("meter"), true))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(CString("ui.window"), CString("render"), CString("render"));
    return nullptr;
}

CError* CPreviewMeterFeed::onRender()
{
    ++m_passes;
    if (m_passes <= 2)
        feed(m_passes == 1);
    return nullptr;
}

void CPreviewMeterFeed::feed(bool priming)
{
    CLevelMeterBase* meter = nullptr;
    if (CError* error = findObjectByAttr(meter, CString("meter"), true)) {
        CError::logAndDelete(error);
        return;
    }
    const std::vector<double> levels = numbersOf(getAttrStringCopy(CString("levels")));
    const std::vector<double> peaks = numbersOf(getAttrStringCopy(CString("peaks")));
    const int steps = getAttrInt(CString("steps"), 1);
    const double from = getAttrDouble(CString("from"), -60.0);
    // Priming runs step 0 alone. Otherwise, with 4 steps from -60 to -12 dB, steps 1 to 4 give
    // -48, -36, -24 and -12 dB.
    const int last = priming ? 0 : (steps > 1 ? steps : 1);
    for (int step = priming ? 0 : 1; step <= last; ++step) {
        const double share = steps > 1 ? double(step) / steps : 1.0;
        for (size_t channel = 0; channel < levels.size(); ++channel) {
            auto* item = new CAudioVizDataMeter;
            item->channel = int32_t(channel);
            item->time = 1.0 + 0.05 * step;
            item->level1 = linearOf(from + (levels[channel] - from) * share);
            // A channel without a peak of its own uses its level.
            item->level2 = linearOf(channel < peaks.size() ? peaks[channel] : levels[channel]);
            for (CLevelMeterListener* listener : meter->listeners)
                listener->handleVizData(listener->vizName, item);
            // Released after the loop, since the listeners are all handed the same item.
            item->release();
        }
    }
}

} // namespace zul
