#include "Core/CClassInfo.h"

#include "Core/CError.h"

namespace zul {

CError* CClassInfo::passOn(CError* error, const char* sourceFile, int line)
{
    return error ? CError::append(error, sourceFile, line, CString(), CString()) : nullptr;
}

} // namespace zul
