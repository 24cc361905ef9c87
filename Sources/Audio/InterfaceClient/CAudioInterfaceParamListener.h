#pragma once

#include "Core/CCheckedObject.h"

namespace zul {

class CInputStream;
struct CAudioParamValueChange;

// An editor object that follows one parameter of the audio side through the
// interface client.
class CAudioInterfaceParamListener : public CCheckedObject {
public:
    virtual ~CAudioInterfaceParamListener() = default;
    // The parameter's definition: the listener loads its CAudioParamInfo from
    // the stream itself.
    virtual void onParamInfo(CInputStream& stream) = 0;
    // The change points into a buffer that lives only for the call.
    virtual void onParamValues(const CAudioParamValueChange& change) = 0;
};

} // namespace zul
