#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"

namespace zul {

// A scope entry of a process definition (audio:param-scope): for one parameter
// it overrides the definition's is-group0 and is-element0 settings, each only
// when its attribute is given (present and not empty). Read-only once
// initialised.
class CAudioParamScopeDef : public CObject {
public:
    CError* init() override;

    const CString& paramName() const { return m_paramName; }
    bool isGroup0Set() const { return m_isGroup0Set; }
    bool isGroup0() const { return m_isGroup0; }
    bool isElement0Set() const { return m_isElement0Set; }
    bool isElement0() const { return m_isElement0; }

    // The definition's setting, or the entry's where it gives one.
    bool group0Or(bool definitionSetting) const { return m_isGroup0Set ? m_isGroup0 : definitionSetting; }
    bool element0Or(bool definitionSetting) const { return m_isElement0Set ? m_isElement0 : definitionSetting; }

private:
    // An empty text leaves the flag not given; any other text than "1" or
    // "true" gives false.
    void readFlag(const char* attrName, bool& isSet, bool& value);

    CString m_paramName;
    bool m_isGroup0Set = false;
    bool m_isGroup0 = false;
    bool m_isElement0Set = false;
    bool m_isElement0 = false;
};

} // namespace zul
