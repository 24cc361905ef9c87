#pragma once

namespace zul {

class CAudioEnv;
class CAudioParamCollector;
class CTRVEKContext;

// What every process of an instance reaches of the instance.
struct CAudioProcessEnvironment {
    CAudioEnv* audioEnv;
    CTRVEKContext* context;
    CAudioParamCollector* collector;
};

} // namespace zul
