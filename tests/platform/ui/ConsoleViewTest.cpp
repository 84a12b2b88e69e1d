// The console over the window takes what is typed into it away from the game.
#include <gtest/gtest.h>

#include "platform/console/Console.h"
#include "platform/ui/ConsoleView.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
// Only the kind and the key are set; the other fields keep their defaults.
PlatformEvent Key(KeyCode key, bool down = true) {
    PlatformEvent e;
    e.kind = down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp;
    e.key = key;
    return e;
}
PlatformEvent Text(const char* text) {
    PlatformEvent e;
    e.kind = PlatformEvent::Kind::Text;
    e.text = text;
    return e;
}
} // namespace

// HandleEvent returns true when the console keeps an event and false when the game should have it,
// which is what most checks here read.
TEST(ConsoleView, TheToggleKeyOpensItAndWhileOpenTheKeysAreTypedNotPlayed) {
    TestWorld tw;
    Console& console = tw->AddService<Console>(tw.world());
    ConsoleView view(console);
    // Held before the console opens, so the check after opening shows that a key already down gets
    // released.
    tw.input().SetKey(KeyCode::W, true);
    EXPECT_FALSE(view.HandleEvent(Key(KeyCode::W))) << "closed, the game has the keys";

    EXPECT_TRUE(view.HandleEvent(Key(KeyCode::BackQuote)));
    EXPECT_TRUE(view.open());
    EXPECT_FALSE(tw.input().GetKey(KeyCode::W)) << "a key held when it opened is let go";
    // One press arrives as a key event and a text event. If the second got through, the line would
    // begin with a backquote and the command below would not match.
    EXPECT_TRUE(view.HandleEvent(Text("`"))) << "the toggle's own character is not typed";
    for (const char* t : {"t", "i", "m", "e", "s", "c", "a", "l", "e", " ", "0", ".", "5"})
        EXPECT_TRUE(view.HandleEvent(Text(t)));
    EXPECT_EQ(view.line().text(), "timescale 0.5");
    for (KeyCode k : {KeyCode::W, KeyCode::Space, KeyCode::Mouse0}) {
        EXPECT_TRUE(view.HandleEvent(Key(k))) << KeyName(k);
        // Releases are kept from the game as well as presses.
        EXPECT_TRUE(view.HandleEvent(Key(k, false))) << KeyName(k);
    }
    // Return runs the line and empties it, but the command stays in the history, where the up
    // arrow finds it.
    EXPECT_TRUE(view.HandleEvent(Key(KeyCode::Return)));
    EXPECT_FLOAT_EQ(tw->time().timeScale(), 0.5f);
    EXPECT_EQ(view.line().text(), "");
    view.HandleEvent(Key(KeyCode::UpArrow));
    EXPECT_EQ(view.line().text(), "timescale 0.5");

    PlatformEvent resized;
    resized.kind = PlatformEvent::Kind::Resized;
    EXPECT_FALSE(view.HandleEvent(resized)) << "window events still reach the game";
    // Escape closes the console even with a recalled command on the line, and is itself kept from
    // the game.
    EXPECT_TRUE(view.HandleEvent(Key(KeyCode::Escape)));
    EXPECT_FALSE(view.open());
    EXPECT_FALSE(view.HandleEvent(Key(KeyCode::W)));
}
