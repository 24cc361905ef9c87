/*
 * Registers the "file" attribute that loads an image set, and finds a single image by object path
 * and range name. findImage goes from the shared root to the object, its set, the range's first
 * index and finally the image.
 */
#include "UI/Resources/CImageSetObject.h"

#include "Core/CClassInfo.h"
#include "Core/CLog.h"

namespace zul {

void CImageSetObject::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CImageSetObject, "file", attrFile);
}

CImage* CImageSetObject::firstImage(const CImageSet& set)
{
    // Slots may be empty, so the first image need not be number 0.
    for (int32_t number = 0; number < set.imageSlots(); ++number)
        if (CImage* image = set.image(number))
            return image;
    return nullptr;
}

CImage* CImageSetObject::findImage(const CString& path, const CString& rangeName, bool fallback)
{
    CObject* root = sharedRoot();
    // No root, no object at the path and an object of another type all become null here and end in
    // the same return.
    auto* object = dynamic_cast<CImageSetObject*>(root ? root->findObject(path) : nullptr);
    const CImageSet* set = object ? object->dataSet() : nullptr;
    if (!set)
        return nullptr;
    int32_t index = 0;
    if (const CImageSet::RangeMap::Node* range = set->ranges.find(rangeName)) {
        index = range->value.first;
    } else if (!rangeName.isEmpty()) {
        CString line("Range not found <");
        line += rangeName;
        line += ">";
        writeLogLine(line);
    }
    if (CImage* image = set->image(index))
        return image;
    return fallback ? firstImage(*set) : nullptr;
}

} // namespace zul
