#pragma once

#include "Core/CString.h"

namespace zul {

// Error texts come from outside (file names, system messages) and must
// reach the error window and the clipboard as they are. Attribute texts have
// their "{...}" references expanded when they are set, so the pop-up request
// carries the text encoded ('%', '{' and '}' as %25, %7B and %7D), and the
// error window decodes it into its own attribute without expansion.
CString encodeLiteralText(const CString& text);
// Only the three sequences above are decoded; everything else is kept.
CString decodeLiteralText(const CString& text);

// The text views read "[B]", "[BR]", "[IMG=...]" and the like as markup and
// have no escape for '['. A zero-width space after the '[' of every tag they
// would read makes it ordinary text that looks the same.
CString escapeMarkup(const CString& text);

} // namespace zul
