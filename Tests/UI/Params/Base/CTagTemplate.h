#pragma once

#include "Core/CObjectDefinition.h"

namespace zul::uiparams_test {

// The run-time template of a plain object of one tag.
class CTagTemplate : public CObjectDefinition {
public:
    explicit CTagTemplate(const char* tag) : CObjectDefinition(CString(tag)) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

} // namespace zul::uiparams_test
