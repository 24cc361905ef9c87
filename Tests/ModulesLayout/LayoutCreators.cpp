#include "Audio/Modules/CModDecimatorDef.h"
#include "Audio/Modules/CModInterpolatorDef.h"
#include "Audio/Modules/CModMSCoderDef.h"
#include "Core/CCreatorRegistry.h"
#include "ModulesLayoutTest.h"

namespace zul::test {
namespace {

const CCreatorRecord kLayoutCreators[] = {
    ZUL_CREATOR("audio:modMSCoder", CModMSCoderDef),
    ZUL_CREATOR("audio:modInterpolator", CModInterpolatorDef),
    ZUL_CREATOR("audio:modDecimator", CModDecimatorDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace

void registerLayoutModules()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kLayoutCreators)), "");
    }
}

} // namespace zul::test
