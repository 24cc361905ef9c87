#pragma once

#include "Graphics/CImageSet.h"
#include "UI/Resources/CDataSetObject.h"

namespace zul {

class CClassInfo;

// Tag imageset: owns the image set that its "file" names.
class CImageSetObject : public CDataSetObject<CImageSet> {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrFile(CAttrValue& value) { return loadFile(value); }

    // The image a named range of the image-set object at path (from the
    // shared root) starts with. An unknown range traces "Range not found <name>"
    // (unless the name is empty) and takes image 0; an index the set has no
    // image for gives, with fallback, the set's first image, else null. Null
    // too when path names no image-set object with a loaded set.
    static CImage* findImage(const CString& path, const CString& rangeName, bool fallback);

private:
    static CImage* firstImage(const CImageSet& set);
};

} // namespace zul
