#include "Audio/Wrapper/CAudioExtParamList.h"

#include "Audio/Wrapper/CAudioExtParam.h"

namespace zul {

CError* CAudioExtParamList::onAddChild(CObject* child)
{
    if (CError* error = CObject::onAddChild(child))
        return error;
    if (auto* param = dynamic_cast<CAudioExtParam*>(child))
        m_params.add(param);
    return nullptr;
}

void CAudioExtParamList::onRemoveChild(CObject* child)
{
    auto* param = dynamic_cast<CAudioExtParam*>(child);
    const int index = param ? m_params.indexOf(param) : -1;
    if (index >= 0)
        m_params.removeAt(index);
    CObject::onRemoveChild(child);
}

} // namespace zul
