#include "InstanceParams.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CObject.h"
#include "Core/CString.h"

using namespace zul;

bool setInstanceParam(CAudioWrapper& instance, const std::string& name, int group, const std::vector<double>& values)
{
    if (!instance.collector)
        return false;
    CAudioParam* param = instance.collector->getRemappedParam(CString(name.c_str()));
    if (!param)
        return false;
    CAudioParamGuard guard(*param, nullptr);
    if (!param->isDefined() || !param->info().isFloat())
        return false;
    CAudioParamValueChange change;
    change.group = group;
    change.first = 0;
    change.count = static_cast<int32_t>(values.size()) / param->info().elementSize;
    change.replace = true;
    change.origin = nullptr;
    change.elementSize = param->info().elementSize;
    change.dataType = param->info().dataType;
    change.revision = param->current().revision();
    change.values = values.data();
    param->applyChange(change, &guard, nullptr);
    return true;
}

bool defineInstanceParam(CAudioWrapper& instance, const std::string& name, const std::string& sharedPath)
{
    CObject* shared = CObject::sharedRoot();
    auto* def = shared ? dynamic_cast<CAudioParamDef*>(shared->findObject(CString(sharedPath.c_str()))) : nullptr;
    if (!def || !instance.collector)
        return false;
    CAudioParam* param = instance.collector->getParam(CString(name.c_str()));
    if (!param->isDefined())
        param->define(def->info(), nullptr, nullptr);
    return true;
}
