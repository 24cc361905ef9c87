// Builds an object tree from the input as a compiled description, then
// creates one run-time child from every template of the root, and destroys
// it all. A damaged input must be refused before anything is built.

#include "Core/CCompiledTreeBuilder.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zul;

namespace {

bool isMalformedReport(CError* error)
{
    if (!error || error->lineCount() == 0)
        return false;
    const CString& message = error->line(0);
    static const char* const kPrefixes[] = {"Malformed compiled object tree", "Malformed string pool"};
    for (const char* prefix : kPrefixes) {
        bool match = true;
        for (int i = 0; prefix[i] && match; ++i)
            match = message.at(i) == static_cast<uint8_t>(prefix[i]);
        if (match)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A shared tree keeps the built objects open to run-time children.
    static CObject* shared = [] {
        CObject* root = new CObject;
        root->makeRoot();
        CObject::setSharedRoot(root);
        return root;
    }();
    (void)shared;

    CObject* root = new CObject;
    root->makeRoot();
    CError* error =
        CCompiledTreeBuilder::buildFromMemory(*root, data, static_cast<int64_t>(size), false, true, CString("fuzz"));
    if (isMalformedReport(error) && (root->childCount() != 0 || !root->attrs().isEmpty()))
        std::abort();
    delete error;
    std::vector<CString> names;
    for (auto entry = root->templates().begin(); entry; entry.next())
        names.push_back(entry.key());
    for (const CString& name : names) {
        CObject* child = nullptr;
        delete root->createChild(child, name, CString("instance"), true, nullptr, nullptr);
    }
    root->destroyTree();
    return 0;
}
