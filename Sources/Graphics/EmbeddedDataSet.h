#pragma once

namespace zul {

class CDataSet;
class CError;
class CString;

// Loads a skin data set from the embedded resource of that name. Unlike
// CDataSet::loadFromResource it never falls back to a file of that name:
// the skin comes from the library, so its coded data is the one built with
// it, and a name no resource has is an error.
CError* loadEmbeddedDataSet(CDataSet& dataSet, const CString& name);

} // namespace zul
