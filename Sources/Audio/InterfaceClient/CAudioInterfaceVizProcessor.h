#pragma once

#include "Core/CCheckedObject.h"

namespace zul {

class CError;
class CInputStream;

// The editor object that takes the visualisation data of an instance.
class CAudioInterfaceVizProcessor : public CCheckedObject {
public:
    virtual ~CAudioInterfaceVizProcessor() = default;
    // The items of one batch, read from the rest of the message.
    virtual CError* processVizData(CInputStream& stream) = 0;
    // The names of the export slots, read from the rest of the message.
    virtual CError* processExportSlotNames(CInputStream& stream) = 0;
    // Updates per second the editor shows.
    virtual double getVizFps() = 0;
};

} // namespace zul
