#include "Product/ProductSkin.h"

#include "Core/CApplication.h"
#include "UI/Resources/SkinTree.h"
#include "skinResources.h"

namespace zul {

namespace {

const CEmbeddedResource* const kSkinResourceTables[] = {skinResources, nullptr};

} // namespace

void addProductSkin(CApplicationParts& parts)
{
    parts.moreResources = kSkinResourceTables;
    parts.extendSharedTree = &buildSkinTree;
}

} // namespace zul
