#pragma once

// The UI scale a user chose, as the plug-in stores it: the local "ui-scale"
// item of its application data, which the library reads when it loads. The
// editor modes write the scale they need before they load the library, so
// that what an earlier run left there decides nothing.

#include <string>

namespace testhost {

// The item's text ("1.0" when there is none).
std::string uiScaleItem();
bool setUIScaleItem(const std::string& text);
// A local string item as a library that loads now reads it: from a store
// of its own, so that nothing this process read before stands for it.
std::string storedLocalItem(const char* name, const char* defaultText);
// A scale as the item holds it: "1.0", "1.25", "1.5".
std::string scaleText(double scale);

} // namespace testhost
