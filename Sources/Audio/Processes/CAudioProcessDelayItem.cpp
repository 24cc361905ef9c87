#include "Audio/Processes/CAudioProcessDelayItem.h"

namespace zul {

CAudioProcessDelayItem::CAudioProcessDelayItem(CTRVEKContext* context) : line(context, 1024, 512, 0.0, true) {}

} // namespace zul
