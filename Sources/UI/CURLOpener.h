#pragma once

#include "Core/CObject.h"

namespace zul {

class CString;

// Tag ui:url-opener: opens the web address of its attribute "url" in the
// user's browser when it receives "open-url". Only http and https addresses
// are handed to the shell, so that data can never make it open a program,
// a document or another kind of address.
class CURLOpener : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    // Logs and opens nothing when the address is refused; never fails.
    CError* onOpenUrl();

    // The address as the shell gets it: spaces, characters a web address
    // may not hold (quotes, angle brackets, controls) and every character
    // beyond ASCII percent-encoded as UTF-8; everything else, an existing
    // escape such as "%20" too, unchanged. False for an empty address or one
    // whose scheme is neither http nor https.
    static bool encodeAddress(const CString& url, CString& address);
};

} // namespace zul
