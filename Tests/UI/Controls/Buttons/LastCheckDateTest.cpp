// The last-update-check line: its text from the stored date and the title
// template, the check that hands the opener's address to the shell and
// stores the local date, and the stored item as the user's folder holds it.
#ifdef _WIN32
// Winsock before windows.h, which would bring the old socket header.
#include <winsock2.h>

#include <windows.h>
#endif
#include "ButtonsTestSupport.h"

#include "Core/CApplicationData.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataBlock.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/Buttons/CLastCheckDate.h"
#include "UI/Text/TextCreators.h"
#include "UI/UICreators.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#ifndef _WIN32
#include "LoopbackHttpServer.h"
#include "Platform/Posix/CStandInShell.h"
#endif

namespace zul::buttons_test {
namespace {

// 12:00 UTC on the 22nd of April 2011 and on the 5th of March 2012.
constexpr int64_t kApril22 = 1303473600;
constexpr int64_t kMarch5 = 1330948800;

int64_t g_now = kApril22;
int64_t injectedTime()
{
    return g_now;
}

std::string utf8(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out.push_back(static_cast<char>(text.at(i)));
    return out;
}

class LastCheckDate : public ControlsViewTest {
protected:
    void SetUp() override
    {
        // The editor's event bridge needs its window class for "open-url".
        ASSERT_EQ(views_test::ViewsTest::linesOf(CWindowClass::instance().init(CString("Test Last Check "))),
                  std::vector<std::string>{});
        ControlsViewTest::SetUp();
        registerOnce(kTextCreators);
        registerOnce(kUICreators);
        m_folder = std::filesystem::temp_directory_path() / ("last-check-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        CLocalData::instance().setRoots(CString(m_folder.string().c_str()), CString());
        g_now = kApril22;
        CLastCheckDate::setTimeSource(&injectedTime);
        setTimeZone("UTC0");
#ifndef _WIN32
        CStandInShell::openedAddresses().clear();
#endif
    }
    void TearDown() override
    {
        CLastCheckDate::setTimeSource(nullptr);
        ControlsViewTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    static void setTimeZone(const char* zone)
    {
#ifndef _WIN32
        setenv("TZ", zone, 1);
        tzset();
#else
        (void)zone;
#endif
    }
    // The view "ui.root.<name>" with the template and the opener's address
    // ("" for no opener).
    CLastCheckDate* makeView(const char* name, const char* pattern, const char* url = "https://example.invalid/check")
    {
        std::vector<CodeNode> children;
        if (*url)
            children.push_back(node("ui:url-opener", "url-opener", {{"url", url}}));
        const CodeNode view = node("ui:last-check-date", name,
                                   {{"placement", "inline"}, {"width", "200"}, {"height", "20"}, {"title", pattern}},
                                   std::move(children));
        if (!m_rootBuilt) {
            m_rootBuilt = true;
            EXPECT_EQ(buildRoot({view}), "");
        } else {
            EXPECT_EQ(buildUnder("ui.root", view), "");
        }
        return dynamic_cast<CLastCheckDate*>(this->view((std::string("ui.root.") + name).c_str()));
    }
    static std::string shown(CLastCheckDate& view)
    {
        return utf8(view.getAttrStringCopy(CString("title")));
    }
    static std::string stored()
    {
        return utf8(CLocalData::instance().readStringItem(CString("last-check-date"), CString("<none>")));
    }
    static void check(CLastCheckDate& view)
    {
        CError* error = view.runEvent(CString("check"));
        EXPECT_EQ(error, nullptr);
        delete error;
        CWindowSystem::pumpMessages();
    }
    static void storeRaw(const std::vector<uint8_t>& bytes)
    {
        CDataBlock block;
        block.assign(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(CLocalData::instance().writeItem(CString("last-check-date"), block, nullptr, fourCC("dstr")));
    }

    std::filesystem::path m_folder;
    bool m_rootBuilt = false;
};

// Before any check there is no text, whatever the template says.
TEST_F(LastCheckDate, withoutAStoredDateNothingIsShown)
{
    CLastCheckDate* view = makeView("line", "(last checked on %date%)");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shown(*view), "");
    EXPECT_EQ(stored(), "<none>");
}

// Checks that hand an address over run natively, where the shell is the
// recording stand-in; under wine the shell would start a browser.
#ifndef _WIN32
// A check stores and shows the local date of its moment, in English and
// without a leading zero; each check replaces it.
TEST_F(LastCheckDate, aCheckStoresAndShowsTheDate)
{
    CLastCheckDate* view = makeView("line", "(last checked on %date%)");
    ASSERT_NE(view, nullptr);
    check(*view);
    EXPECT_EQ(shown(*view), "(last checked on Apr 22, 2011)");
    EXPECT_EQ(stored(), "Apr 22, 2011");
    g_now = kMarch5;
    check(*view);
    EXPECT_EQ(shown(*view), "(last checked on Mar 5, 2012)");
    EXPECT_EQ(stored(), "Mar 5, 2012");
    check(*view);
    EXPECT_EQ(stored(), "Mar 5, 2012") << "the same day again";
}

// Every placeholder is filled, an inserted date is not scanned again, and a
// template without one is shown as it is once a date exists.
TEST_F(LastCheckDate, everyPlaceholderIsFilled)
{
    ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("last-check-date"), CString("%date%"), nullptr));
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"%date% and %date%", "%date% and %date%"},
        {"checked", "checked"},
        {"%date%%date", "%date%%date"},
    };
    int index = 0;
    for (const Case& c : cases) {
        CLastCheckDate* view = makeView(("v" + std::to_string(index++)).c_str(), c.pattern);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(shown(*view), c.expected) << c.pattern;
    }
    CLastCheckDate* twice = makeView("twice", "[B]%date%[/B], %date%");
    ASSERT_NE(twice, nullptr);
    check(*twice);
    EXPECT_EQ(shown(*twice), "[B]Apr 22, 2011[/B], Apr 22, 2011") << "the template's own markup stays";
}

#endif

// A date stored by another version or by hand is shown as it is stored,
// its brackets as text rather than markup; a length beyond the item's block
// is refused.
TEST_F(LastCheckDate, aForeignStoredTextIsShownAsStored)
{
    ASSERT_TRUE(
        CLocalData::instance().writeStringItem(CString("last-check-date"), CString("22.04.2011 [B]x[/B]"), nullptr));
    CLastCheckDate* view = makeView("foreign", "on %date%");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->date.length(), 19);
    EXPECT_EQ(shown(*view), "on 22.04.2011 [\x01"
                            "B]x[\x01/B]");
    storeRaw({0xFF, 0xFF, 0xFF, 0x7F, 'A', 'p', 'r'});
    CLastCheckDate* damaged = makeView("damaged", "on %date%");
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(shown(*damaged), "");
    EXPECT_TRUE(logged("The stored check date is damaged."));
}

#ifndef _WIN32
// The item goes through the user's folder: a store that reads its folder
// afresh (as the next start of the host does) shows the date again.
TEST_F(LastCheckDate, theItemRoundTripsThroughTheFolder)
{
    CLastCheckDate* view = makeView("line", "%date%");
    ASSERT_NE(view, nullptr);
    g_now = kMarch5;
    check(*view);
    CLocalData::instance().setRoots(CString(m_folder.string().c_str()), CString());
    CLastCheckDate* later = makeView("later", "(last checked on %date%)");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(shown(*later), "(last checked on Mar 5, 2012)");
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
        found = found || entry.path().filename().string().rfind("last-check-date", 0) == 0;
    EXPECT_TRUE(found) << "a file of the item's name";
}

#endif

// Without an address to hand over the check is no check: the date stays,
// nothing is opened and one line says why.
TEST_F(LastCheckDate, noAddressNoCheck)
{
    ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("last-check-date"), CString("Jan 1, 2010"), nullptr));
    for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        const std::string name = std::string("v") + std::to_string(std::strlen(url));
        CLastCheckDate* view = makeView(name.c_str(), "%date%", url);
        ASSERT_NE(view, nullptr);
        m_log.clear();
        check(*view);
        EXPECT_EQ(shown(*view), "Jan 1, 2010") << url;
        EXPECT_EQ(m_log.size(), 1u) << url;
        EXPECT_TRUE(logged("No web address to open")) << url;
    }
    EXPECT_EQ(stored(), "Jan 1, 2010");
#ifndef _WIN32
    EXPECT_TRUE(CStandInShell::openedAddresses().empty());
#endif
}

// The text is built from the broken-down time, months by their English
// abbreviation.
TEST_F(LastCheckDate, theDateTextComesFromTheBrokenDownTime)
{
    struct Case {
        int month, day, year;
        const char* expected;
    };
    const Case cases[] = {{0, 1, 2000, "Jan 1, 2000"},
                          {11, 31, 1999, "Dec 31, 1999"},
                          {8, 9, 2026, "Sep 9, 2026"},
                          {12, 1, 2000, ""},
                          {-1, 1, 2000, ""}};
    for (const Case& c : cases) {
        std::tm local{};
        local.tm_mon = c.month;
        local.tm_mday = c.day;
        local.tm_year = c.year - 1900;
        EXPECT_EQ(utf8(CLastCheckDate::dateText(local)), c.expected);
    }
}

#ifndef _WIN32
// The date is the local one of the machine's time zone: the same moment is
// the 22nd west of Greenwich and the 23rd east of it.
TEST_F(LastCheckDate, theDateFollowsTheTimeZone)
{
    const int64_t lateOn22nd = 1303516800 - 3600; // 23:00 UTC
    setTimeZone("UTC+8");
    EXPECT_EQ(utf8(CLastCheckDate::localDateText(lateOn22nd)), "Apr 22, 2011");
    setTimeZone("UTC-10");
    EXPECT_EQ(utf8(CLastCheckDate::localDateText(lateOn22nd)), "Apr 23, 2011");
    CLastCheckDate* view = makeView("line", "%date%");
    ASSERT_NE(view, nullptr);
    g_now = lateOn22nd;
    check(*view);
    EXPECT_EQ(shown(*view), "Apr 23, 2011");
}

// End to end over the loopback: the shell stand-in records the address the
// check hands over, and the recorder fetches it once from a stand-in server
// on 127.0.0.1, so the product and version in the address can be seen to
// arrive. The product itself makes no request.
TEST_F(LastCheckDate, theBrowserGetsTheVersionCheckAddress)
{
    test::LoopbackHttpServer server("TavelEQ 1.0.0 is current");
    ASSERT_TRUE(server.isListening());
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.port()) + "/check?product=TavelEQ&version=1.0.0";
    CLastCheckDate* view = makeView("line", "%date%", url.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(server.requests(), std::vector<std::string>{}) << "nothing is fetched before the browser";
    check(*view);
    ASSERT_EQ(CStandInShell::openedAddresses().size(), 1u);
    const std::u16string& opened = CStandInShell::openedAddresses()[0];
    const std::string address(opened.begin(), opened.end());
    EXPECT_EQ(address, url);
    EXPECT_EQ(test::fetchOnce(address), "TavelEQ 1.0.0 is current");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /check?product=TavelEQ&version=1.0.0 HTTP/1.0"});
    EXPECT_EQ(shown(*view), "Apr 22, 2011");
}
#endif

#ifdef _WIN32
// Under wine the real shell hands the address to winebrowser, which starts
// the program that the prefix's "Browsers" entry names: here curl, which
// fetches the address once from a stand-in server on 127.0.0.1, so the
// address the browser gets can be seen to arrive. The entry is put back
// afterwards.
class CWineBrowserEntry {
public:
    CWineBrowserEntry()
    {
        m_ok = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, &m_key, nullptr) == ERROR_SUCCESS;
        if (!m_ok)
            return;
        DWORD size = sizeof(m_old);
        m_hadOld = RegQueryValueExW(m_key, L"Browsers", nullptr, nullptr, reinterpret_cast<BYTE*>(m_old), &size) ==
                   ERROR_SUCCESS;
        const wchar_t recorder[] = L"curl";
        m_ok = RegSetValueExW(m_key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorder),
                              sizeof(recorder)) == ERROR_SUCCESS;
    }
    ~CWineBrowserEntry()
    {
        if (!m_key)
            return;
        if (m_hadOld)
            RegSetValueExW(m_key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_old),
                           static_cast<DWORD>((wcslen(m_old) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(m_key, L"Browsers");
        RegCloseKey(m_key);
    }
    bool ok() const { return m_ok; }

private:
    HKEY m_key = nullptr;
    bool m_ok = false;
    bool m_hadOld = false;
    wchar_t m_old[1024] = {};
};

// One request on 127.0.0.1, answered with a fixed text; every wait bounded.
class CWinsockServer {
public:
    CWinsockServer()
    {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
            listen(m_socket, 4) || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length))
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CWinsockServer()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        if (m_started)
            WSACleanup();
    }
    int port() const { return m_port; }
    // The first request line, "" when none came within the bound (the
    // browser is started by another process and needs its time).
    std::string awaitRequest()
    {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(m_socket, &ready);
        timeval bound{60, 0};
        if (select(0, &ready, nullptr, nullptr, &bound) != 1)
            return "";
        SOCKET connection = accept(m_socket, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return "";
        std::string request;
        char chunk[512];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            FD_ZERO(&ready);
            FD_SET(connection, &ready);
            timeval wait{20, 0};
            if (select(0, &ready, nullptr, nullptr, &wait) != 1)
                break;
            const int count = recv(connection, chunk, sizeof(chunk), 0);
            if (count <= 0)
                break;
            request.append(chunk, static_cast<size_t>(count));
        }
        const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
        send(connection, reply.data(), static_cast<int>(reply.size()), 0);
        closesocket(connection);
        return request.substr(0, request.find("\r\n"));
    }

private:
    bool m_started = false;
    SOCKET m_socket = INVALID_SOCKET;
    int m_port = 0;
};

TEST_F(LastCheckDate, wineHandsTheAddressToTheNamedBrowser)
{
    CWineBrowserEntry entry;
    ASSERT_TRUE(entry.ok());
    CWinsockServer server;
    ASSERT_NE(server.port(), 0);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.port()) + "/check?product=TavelEQ&version=1.0.0";
    CLastCheckDate* view = makeView("line", "%date%", url.c_str());
    ASSERT_NE(view, nullptr);
    check(*view);
    EXPECT_EQ(shown(*view), "Apr 22, 2011");
    EXPECT_EQ(server.awaitRequest().substr(0, 45), "GET /check?product=TavelEQ&version=1.0.0 HTTP");
}
#endif

} // namespace
} // namespace zul::buttons_test
