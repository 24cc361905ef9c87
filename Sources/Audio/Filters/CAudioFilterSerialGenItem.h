#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"

namespace zul {

class CAudioFilterGen;

// One link of a serial generator (tag "audio:fltgen-serial-item"): the
// generator named by "fltgen" (relative to the item, so "^^hp1" is a sibling
// of the serial generator), built with the parameter vector multiplied element
// by element by the factors of "adjust"; elements beyond the factors keep
// their value.
class CAudioFilterSerialGenItem : public CObject {
public:
    CError* init() override;

    CAudioFilterGen* gen() const { return m_gen; }
    const CArray<double>& adjust() const { return m_adjust; }
    // Factor j of the item, 1.0 beyond the list.
    double factor(int j) const { return j < m_adjust.count() ? m_adjust[j] : 1.0; }

private:
    CAudioFilterGen* m_gen = nullptr;
    CArray<double> m_adjust;
};

} // namespace zul
