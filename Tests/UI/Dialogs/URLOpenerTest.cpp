#include "Core/Events/EventsTestSupport.h"
#include "UI/CURLOpener.h"
#include "UI/UICreators.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInShell.h"
#endif

#include <string>

namespace zul::events_test {
namespace {

TEST(URLOpener, OnlyWebAddressesAreEncodedForTheShell)
{
    struct Case {
        const char16_t* url;
        bool accepted;
        const char* address;
    };
    // Existing percent escapes stay as they are, so %20 does not become %2520. Other characters
    // turn into their UTF-8 bytes: U+00E9 gives %C3%A9, and the lone surrogate 0xD800 gives
    // %EF%BF%BD, the bytes of U+FFFD. The scheme matches in any letter case, but "https:" with
    // nothing after it is refused.
    const Case cases[] = {
        {u"https://example.test/a b c", true, "https://example.test/a%20b%20c"},
        {u"http://example.test/a%20b?x=1&y=2#top", true, "http://example.test/a%20b?x=1&y=2#top"},
        {u"HTTPS://example.test/\"q\"<>", true, "HTTPS://example.test/%22q%22%3C%3E"},
        {u"https://example.test/\u00e9\u012f\U0001F600", true, "https://example.test/%C3%A9%C4%AF%F0%9F%98%80"},
        {u"https://example.test/\xD800x", true, "https://example.test/%EF%BF%BDx"},
        {u"", false, ""},
        {u"file:///C:/Windows/System32/calc.exe", false, ""},
        {u"C:\\Windows\\notepad.exe", false, ""},
        {u"mailto:a@example.test", false, ""},
        {u"https:", false, ""},
    };
    for (const Case& c : cases) {
        CString url;
        url.assignWide(c.url);
        CString address;
        EXPECT_EQ(CURLOpener::encodeAddress(url, address), c.accepted) << text(url);
        // Refused cases expect an empty text here, so a refusal must not leave a half-encoded
        // address behind.
        EXPECT_EQ(text(address), c.address);
    }
    // An 8-bit text's characters are Latin-1.
    CString latin("http://example.test/caf\xe9");
    CString address;
    ASSERT_TRUE(CURLOpener::encodeAddress(latin, address));
    EXPECT_EQ(text(address), "http://example.test/caf%C3%A9");
}

#ifndef _WIN32

TEST(URLOpener, OpenUrlHandsEachAcceptedAddressToTheShell)
{
    registerTestClasses();
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(kUICreators)), "");
    LogCapture log;
    CStandInShell::openedAddresses().clear();
    auto* root = new CObject;
    root->makeRoot();
    CObject* child = nullptr;
    ASSERT_EQ(firstLine(root->addChild(child, CString("ui:url-opener"), CString("link"), false)), "");
    auto* opener = dynamic_cast<CURLOpener*>(child);
    ASSERT_NE(opener, nullptr);
    // No url has been set yet. The event still has to end without an error, and the emptiness
    // check below covers this run as well as the refused script address.
    ASSERT_EQ(firstLine(opener->runEvent(CString("open-url"))), "");
    ASSERT_EQ(firstLine(opener->setAttrString(CString("url"), CString("javascript:alert(1)"), true)), "");
    ASSERT_EQ(firstLine(opener->runEvent(CString("open-url"))), "");
    EXPECT_TRUE(CStandInShell::openedAddresses().empty());
    EXPECT_TRUE(log.contains("Not a web address: 'javascript:alert(1)'."));

    ASSERT_EQ(firstLine(opener->setAttrString(CString("url"), CString("https://example.test/a b"), true)), "");
    ASSERT_EQ(firstLine(opener->runEvent(CString("open-url"))), "");
    // The second run with an unchanged url must open the address again, hence two equal entries in
    // the expected list.
    ASSERT_EQ(firstLine(opener->runEvent(CString("open-url"))), "");
    const std::u16string expected = u"https://example.test/a%20b";
    EXPECT_EQ(CStandInShell::openedAddresses(), std::vector<std::u16string>({expected, expected}));
    root->destroyTree();
}

#endif

} // namespace
} // namespace zul::events_test
