#include "Audio/InterfaceClient/InterfaceClientCreators.h"

#include "Audio/InterfaceClient/CAudioInterfaceBaseConnectorVST.h"
#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientConnectorVST.h"

namespace zul {

const CCreatorRecord kInterfaceClientCreators[] = {
    ZUL_CREATOR("audio:interface-base-connector-vst", CAudioInterfaceBaseConnectorVST),
    ZUL_CREATOR("audio:interface-client", CAudioInterfaceClient),
    ZUL_CREATOR("audio:interface-client-connector-vst", CAudioInterfaceClientConnectorVST),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
