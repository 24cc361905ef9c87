#pragma once

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Graphics/EmbeddedDataSet.h"

#include <memory>

namespace zul {

// What the image-set, brush-set and palette objects share: one owned data
// set, loaded when the attribute "file" is applied. The skin comes from the
// library, so "file" names an embedded resource (never a file of that name).
template <class DataSet> class CDataSetObject : public CObject {
public:
    // The loaded data set; null until a load succeeds.
    DataSet* dataSet() const { return m_dataSet.get(); }
    // Takes a data set built in code (tools and tests make small ones).
    void adoptDataSet(std::unique_ptr<DataSet> dataSet) { m_dataSet = std::move(dataSet); }

protected:
    // A read-only object and an empty (or textless) value change nothing; a
    // failed load keeps the data set held before.
    CError* loadFile(CAttrValue& value)
    {
        const CString* name = isReadOnly() ? nullptr : value.readString();
        if (!name || name->isEmpty())
            return nullptr;
        std::unique_ptr<DataSet> loaded(new DataSet);
        if (CError* error = loadEmbeddedDataSet(*loaded, *name))
            return ZUL_ERROR_PASS(error, fullName());
        m_dataSet = std::move(loaded);
        return nullptr;
    }

private:
    std::unique_ptr<DataSet> m_dataSet;
};

} // namespace zul
