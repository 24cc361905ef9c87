#include "Audio/Kernels/CTRVEKKernelCreators.h"

#include "Audio/Kernels/CTRVEKContextObject.h"

namespace zul {

const CCreatorRecord kTRVEKCreators[] = {
    ZUL_CREATOR("audio:trvek-context", CTRVEKContextObject),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
