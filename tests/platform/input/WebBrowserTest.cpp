// Locations come from data, so only web pages reach the system's opener.
#include <gtest/gtest.h>

#include "platform/input/WebBrowser.h"

using namespace kestrel;

TEST(WebBrowser, OnlyHttpAndHttpsLocationsWithoutSpacesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://kestrel.example/store", true},
        {"http://kestrel.example/chat?x=1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://kestrel.example/a b", false},
        {"https://kestrel.example/\n--flag", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WebBrowser::IsWebLocation(c.url), c.opened) << c.url;
}
