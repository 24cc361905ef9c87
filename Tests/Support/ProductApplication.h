#pragma once

// The product's application started in a test process as the plug-in's
// first entry call starts it (the product's creator tables, the given
// embedded resources, the built-in skin), and everything it made undone
// again.

#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Product/ProductCreators.h"
#include "Product/ProductSkin.h"

#include <memory>

namespace zul::test {

inline std::unique_ptr<CApplicationHolder> startProductApplication(const CEmbeddedResource* resources)
{
    CApplicationParts parts;
    parts.creatorTables = kProductCreatorTables;
    parts.resources = resources;
    addProductSkin(parts);
    CApplication::setParts(parts);
    return std::make_unique<CApplicationHolder>();
}

inline void stopProductApplication(std::unique_ptr<CApplicationHolder>& holder)
{
    holder.reset();
    if (CObject* shared = CObject::sharedRoot())
        shared->destroyTree();
    CCreatorRegistry::clear();
    CResourceIndex::clear();
    CApplication::setParts(CApplicationParts());
}

} // namespace zul::test
