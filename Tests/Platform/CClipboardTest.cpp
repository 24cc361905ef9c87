#include "Platform/CClipboard.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zul {

namespace {

struct Received {
    int calls = 0;
    std::u16string text;
};

Received readClipboard()
{
    Received received;
    CClipboard::readText(
        [](const char16_t* text, int length, void* context) {
            Received* into = static_cast<Received*>(context);
            ++into->calls;
            into->text.assign(text, static_cast<size_t>(length));
        },
        &received);
    return received;
}

} // namespace

TEST(CClipboard, unicodeTextRoundTrips)
{
    const std::u16string texts[] = {u"plain", u"caf\u00E9 \u20AC \U0001F600", u"line\r\nbreak", u""};
    for (const std::u16string& text : texts) {
        CClipboard::writeText(text.c_str(), static_cast<int>(text.size()));
        Received received = readClipboard();
        EXPECT_EQ(received.calls, 1);
        EXPECT_EQ(received.text, text);
    }
}

#ifdef _WIN32
TEST(CClipboard, noUnicodeTextMeansNoCall)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(readClipboard().calls, 0);

    // Only a private format on the clipboard.
    UINT format = RegisterClipboardFormatW(L"ZulTestPrivate");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(SetClipboardData(format, memory), nullptr);
    CloseClipboard();
    EXPECT_EQ(readClipboard().calls, 0);

    // Writing leaves the clipboard closed for other programs.
    CClipboard::writeText(u"x", 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}
#endif

} // namespace zul
