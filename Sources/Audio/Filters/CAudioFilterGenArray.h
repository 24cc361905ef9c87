#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"

namespace zul {

class CAudioFilterGen;
class CAudioFilterGenArrayItem;

// Maps a filter index, the value of a filter-type parameter, to a generator
// (tag "audio:fltgen-array"). The slots are filled from the array's item
// children once they are built; a later item with the same index wins.
class CAudioFilterGenArray : public CObject {
public:
    CError* initChilds() override;

    // The generator of slot index; null outside the slots, for an empty slot
    // and for an item without a generator.
    CAudioFilterGen* getGen(int index) const;
    int slotCount() const { return m_items.count(); }

private:
    // Not owned: the items are children of the array.
    CArray<CAudioFilterGenArrayItem*> m_items;
};

} // namespace zul
