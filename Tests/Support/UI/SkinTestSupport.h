#pragma once

// The built-in skin for tests that draw with it: the skin tree under the
// shared root with its image sets loaded as the editor loads them at a UI
// scale (the variant nearest to it). The skin's embedded resources must be
// in the resource index.

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Graphics/CImageSet.h"
#include "Graphics/EmbeddedDataSet.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/SkinTree.h"

#include <memory>

namespace zul::test {

// Null on success, else the first failure.
inline CError* buildSkinAt(CObject& shared, double scale)
{
    if (CError* error = buildSkinTree(shared))
        return error;
    CObject* sets = shared.findChild(CString("is"));
    for (int i = 0; sets && i < sets->childCount(); ++i) {
        auto* object = dynamic_cast<CImageSetObject*>(sets->childAt(i));
        if (!object)
            continue;
        auto set = std::make_unique<CImageSet>(scale);
        if (CError* error = loadEmbeddedDataSet(*set, object->getAttrStringCopy(CString("file"))))
            return error;
        object->adoptDataSet(std::move(set));
    }
    return nullptr;
}

} // namespace zul::test
