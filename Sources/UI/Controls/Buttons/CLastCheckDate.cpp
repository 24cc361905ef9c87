#include "UI/Controls/Buttons/CLastCheckDate.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "UI/CURLOpener.h"
#include "UI/Views/ViewLog.h"

namespace zul {
namespace {

const char* const kItemName = "last-check-date";
const char* const kDatePlaceholder = "%date%";

int64_t systemTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

CLastCheckDate::TimeSource g_timeSource = &systemTime;

bool toLocalTime(int64_t seconds, std::tm& local)
{
#ifdef _WIN32
    const __time64_t time = seconds;
    return _localtime64_s(&local, &time) == 0;
#else
    const std::time_t time = static_cast<std::time_t>(seconds);
    return localtime_r(&time, &local) != nullptr;
#endif
}

// The date as the text view shows it without reading markup: the layout
// takes '[' up to the next ']' as a tag only when the tag's text is one it
// knows, and skips control characters when it draws, so a control
// character after each '[' keeps a stored "[B]" visible as it is stored.
// Line breaks and other control characters are dropped.
CString plainText(const CString& text)
{
    CString plain;
    for (int i = 0; i < text.length(); ++i) {
        const uint32_t unit = text.at(i);
        if (unit < 32 || unit == 127)
            continue;
        plain.appendChar(unit);
        if (unit == '[')
            plain.appendChar(1);
    }
    return plain;
}

// The block starts with a persisted string's u32 length (little-endian)
// and holds at least that many bytes after it.
bool holdsWholeString(const CDataBlock& block)
{
    const int32_t size = block.size();
    if (size < 4)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(block.data());
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = length << 8 | bytes[i];
    return length <= static_cast<uint32_t>(size - 4);
}

// Every placeholder of the template replaced by the date, left to right;
// an inserted date is never scanned again.
CString fillTemplate(const CString& pattern, const CString& date)
{
    const CString placeholder(kDatePlaceholder);
    CString result;
    int i = 0;
    while (i < pattern.length()) {
        if (pattern.mid(i, placeholder.length()) == placeholder) {
            result.append(date);
            i += placeholder.length();
        } else {
            result.appendChar(pattern.at(i++));
        }
    }
    return result;
}

} // namespace

CLastCheckDate::~CLastCheckDate() = default;

void CLastCheckDate::registerMembers(CClassInfo* info)
{
    CTextView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CLastCheckDate, "check", onCheck);
}

void CLastCheckDate::setTimeSource(TimeSource source)
{
    g_timeSource = source ? source : &systemTime;
}

CError* CLastCheckDate::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The check writes its own single line when there is nothing to open.
    urlOpener.bindPath(this, CString(".url-opener"), CString(), nullptr);
    titleTemplate = getAttrStringCopy(CString("title"));
    date = readStoredDate();
    return ZUL_ERROR_PASS(updateTitle(), fullName());
}

CString CLastCheckDate::readStoredDate()
{
    CDataBlock block;
    CLocalData::instance().readItem(CString(kItemName), block, fourCC("dstr"), false);
    if (block.isEmpty())
        return CString();
    // The item is a file the user can edit: a length beyond the block is
    // refused before anything is allocated for it.
    if (!holdsWholeString(block)) {
        writeLogLine(CString("@zulstr_CLastCheckDate_initChilds_BadItem The stored check date is damaged."));
        return CString();
    }
    CMemoryReader reader(block.data(), block.size());
    CString text;
    if (CError* error = reader.readString(text)) {
        CError::logAndDelete(error);
        return CString();
    }
    return text;
}

bool CLastCheckDate::canOpenPage()
{
    CURLOpener* opener = urlOpener.resolve();
    CString address;
    return opener && CURLOpener::encodeAddress(opener->getAttrStringCopy(CString("url")), address);
}

CError* CLastCheckDate::onCheck()
{
    // Only a check that hands an address to the browser counts as one.
    if (!canOpenPage()) {
        writeObjectLogLine(CString("@zulstr_CLastCheckDate_onCheck_NoAddress No web address to open; the check "
                                   "date stays as it was"),
                           *this);
        return nullptr;
    }
    CAttrMap none;
    urlOpener.resolve()->runEventBridged(fullName(), CString("open-url"), none);
    const CString today = localDateText(g_timeSource());
    if (today.isEmpty())
        return nullptr;
    date = today;
    // A store that cannot write keeps the old item; the view shows the check
    // that was made all the same.
    CLocalData::instance().writeStringItem(CString(kItemName), date, this);
    return ZUL_ERROR_PASS(updateTitle(), fullName());
}

CString CLastCheckDate::dateText(const std::tm& local)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (local.tm_mon < 0 || local.tm_mon > 11)
        return CString();
    CString text(kMonths[local.tm_mon]);
    text.append(" ");
    text.append(CString::fromInt(local.tm_mday));
    text.append(", ");
    text.append(CString::fromInt(local.tm_year + 1900));
    return text;
}

CString CLastCheckDate::localDateText(int64_t seconds)
{
    std::tm local{};
    return toLocalTime(seconds, local) ? dateText(local) : CString();
}

CError* CLastCheckDate::updateTitle()
{
    const CString shown = date.isEmpty() ? CString() : fillTemplate(titleTemplate, plainText(date));
    return setAttrString(CString("title"), shown, true);
}

} // namespace zul
