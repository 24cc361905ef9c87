#pragma once

#include "Audio/Filters/CAudioFilterGen.h"
#include "Core/CArray.h"

namespace zul {

class CAudioFilterSerialGenItem;

// Chains generators (tag "audio:fltgen-serial"): each item child, in child
// order, builds its generator into the same stage list with its own scaled
// copy of the parameter vector, so their sections run one after the other.
// Makes steeper filters from identical sections and harmonic series of one
// filter; an item whose generator designs nothing contributes nothing.
class CAudioFilterSerialGen : public CAudioFilterGen {
public:
    CError* initChilds() override;
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    int itemCount() const { return m_items.count(); }
    CAudioFilterSerialGenItem* item(int index) const { return m_items[index]; }

private:
    // Not owned: the items are children of the generator.
    CArray<CAudioFilterSerialGenItem*> m_items;
};

} // namespace zul
