/*
 * Answers a dynamic list's two queries, its item texts and its sub-lists, from attributes on its
 * own tag and keeps nothing between calls.
 */
#include "UIPreview/CPreviewDynList.h"

#include "Core/CString.h"
#include "Core/CStringList.h"

#include <sstream>
#include <string>

namespace zul {

namespace {

std::string plain(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out.push_back(char(text.at(i) & 0xFF));
    return out;
}

} // namespace

// The top list is 0; the sub-list of position p is p + 1.
int32_t CPreviewDynList::getChildListId(int32_t listId, int32_t position)
{
    if (listId == -1)
        return 0;
    if (listId != 0)
        return -1;
    std::istringstream positions(plain(getAttrStringCopy(CString("sub-list-items"))));
    int32_t candidate = 0;
    // Parsing stops at the first token that is not a number. With "1 3", position 3 gives list 4
    // and position 2 gives -1.
    while (positions >> candidate) {
        if (candidate == position)
            return position + 1;
    }
    return -1;
}

CError* CPreviewDynList::getListItems(int32_t listId, CStringList& out)
{
    if (listId != 0)
        return nullptr;
    std::istringstream items(plain(getAttrStringCopy(CString("items"))));
    std::string item;
    // An empty attribute yields no items, while "A||B" yields an empty text at position 1.
    for (int32_t position = 0; std::getline(items, item, '|'); ++position) {
        recordItem(listId, position, position);
        out.add(CString(item.c_str()));
    }
    return nullptr;
}

} // namespace zul
