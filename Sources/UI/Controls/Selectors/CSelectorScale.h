#pragma once

#include "Core/CSharedAttribute.h"
#include "UI/Controls/Selectors/CSelector.h"

namespace zul {

// Tag ui:selector-scale: buttons titled with percentages ("80%", "100%",
// "125%"); keeps the chosen one, as a factor, in the shared attribute
// "shared-attribute" and shows the button nearest to "scale".
class CSelectorScale : public CSelector {
public:
    CSelectorScale() = default;
    ~CSelectorScale() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* selectButton(int32_t index, bool commit) override;
    virtual CError* attrScale(CAttrValue& value);

    // A title read as a percentage: every '%' left out, then an optional '-',
    // digits and optionally ',' or '.' and more digits; anything else is 0.
    // Digits past what 64 bits hold saturate.
    static double percentageOf(const CString& title);
    // The factor a button stands for: its percentage / 100.
    double factorOf(int32_t index) const;

    CTarget<CSharedAttribute*> sharedAttribute;
};

} // namespace zul
