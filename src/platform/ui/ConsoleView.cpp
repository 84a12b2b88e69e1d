/*
 * Lays the console over the game in two halves: HandleEvent turns window events into edits of the
 * line, scrolling, or opening and closing, and Draw paints the result. Enter passes the typed line
 * to the Console, and Draw copies the Console's pane afresh each time it paints. The halves share
 * scroll_: input lets it grow freely, and Draw, which knows how many rows fit, cuts it back. A
 * request to open made through the Console also takes effect in Draw.
 */
#include "platform/ui/ConsoleView.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <string>

#include "platform/console/Console.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

namespace kestrel {

namespace {
/// Lines a PageUp or a wheel notch scrolls.
constexpr int kPageLines = 10;
constexpr int kWheelLines = 3;

// Log lines leave the first switch and are coloured by their level; a level outside the second
// switch gets the same grey as Info.
ImU32 ColourOf(const ConsolePaneLine& l) {
    switch (l.kind) {
    case ConsolePaneLine::Kind::Typed: return IM_COL32(140, 200, 255, 255);
    case ConsolePaneLine::Kind::Answer: return IM_COL32(235, 235, 235, 255);
    case ConsolePaneLine::Kind::Error: return IM_COL32(255, 120, 100, 255);
    case ConsolePaneLine::Kind::Log: break;
    }
    switch (l.level) {
    case log::Level::Debug: return IM_COL32(130, 130, 130, 255);
    case log::Level::Info: return IM_COL32(175, 175, 175, 255);
    case log::Level::Warning: return IM_COL32(255, 210, 90, 255);
    case log::Level::Error: return IM_COL32(255, 110, 90, 255);
    }
    return IM_COL32(175, 175, 175, 255);
}
} // namespace

ConsoleView::ConsoleView(Console& console) : console_(console) {}

void ConsoleView::SetOpen(bool open) {
    // Opening twice must not reach the cursor code: the second pass would save the pointer as not
    // playing, and closing would then leave it free.
    if (open == open_) return;
    open_ = open;
    World& world = console_.world();
    // Keys held when it opens would stay down under it: the operator would walk on by itself.
    world.input().ReleaseAll();
    if (auto* input = world.GetService<InputService>()) {
        CursorLock& cursor = input->devices().cursor();
        if (open) {
            pointerWasPlaying_ = cursor.playing();
            cursor.SetPlaying(false);
        } else {
            // Goes back to the state saved on opening, so a pointer that was already free stays
            // free.
            cursor.SetPlaying(pointerWasPlaying_);
        }
    }
    scroll_ = 0;
}

void ConsoleView::Key(const PlatformEvent& e) {
    switch (e.key) {
    case KeyCode::Return:
    case KeyCode::KeypadEnter: {
        const std::string typed = line_.Submit();
        if (!typed.empty()) console_.Execute(typed);
        // Returns to the newest lines even when Enter was pressed on an empty line.
        scroll_ = 0;
        break;
    }
    case KeyCode::Escape: SetOpen(false); break;
    case KeyCode::Backspace: line_.Backspace(); break;
    case KeyCode::Delete: line_.Delete(); break;
    case KeyCode::LeftArrow: line_.Left(); break;
    case KeyCode::RightArrow: line_.Right(); break;
    case KeyCode::Home: line_.Home(); break;
    case KeyCode::End: line_.End(); break;
    case KeyCode::UpArrow: line_.HistoryUp(); break;
    case KeyCode::DownArrow: line_.HistoryDown(); break;
    case KeyCode::Tab: line_.Complete(console_); break;
    // No upper limit here, since the number of rows that fit is worked out in Draw, which clamps
    // the value.
    case KeyCode::PageUp: scroll_ += kPageLines; break;
    case KeyCode::PageDown: scroll_ = std::max(0, scroll_ - kPageLines); break;
    default: break;
    }
}

bool ConsoleView::HandleEvent(const PlatformEvent& e) {
    using Kind = PlatformEvent::Kind;
    // Tested before open_, as the same key has to work while closed. Repeats are taken too but do
    // not toggle, or holding the key would make the console flicker.
    if (e.kind == Kind::KeyDown && e.key == KeyCode::BackQuote) {
        if (!e.repeat) SetOpen(!open_);
        swallowToggleText_ = true;
        return true;
    }
    if (!open_) return false;
    switch (e.kind) {
    case Kind::KeyDown: Key(e); return true;
    case Kind::Text: {
        // A null text counts as empty. The first byte is compared as unsigned below, because a
        // UTF-8 lead byte is negative where char is signed and would be dropped as a control
        // character.
        const std::string text = e.text ? e.text : "";
        if (swallowToggleText_ && (text == "`" || text == "~")) {
            swallowToggleText_ = false;
            return true;
        }
        swallowToggleText_ = false;
        // Tabs and line ends arrive as keys; control characters are not typed.
        if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20) line_.Insert(text);
        return true;
    }
    case Kind::MouseWheel:
        // A positive wheel goes back to older lines. The product is cut to whole lines: 1.0
        // scrolls three, 0.5 scrolls one.
        scroll_ = std::max(0, scroll_ + static_cast<int>(e.wheel * kWheelLines));
        return true;
    // Taken without any effect. The game misses no key release, as its held keys were let go on
    // opening.
    case Kind::KeyUp:
    case Kind::MouseDown:
    case Kind::MouseUp:
    case Kind::MouseMove:
    case Kind::FingerDown:
    case Kind::FingerMove:
    case Kind::FingerUp: return true;
    default: return false;
    }
}

void ConsoleView::Draw() {
    // Comes before the open_ test, or a closed console would return without ever seeing the
    // request.
    if (console_.TakeOpenRequest()) SetOpen(true);
    if (!open_) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const float lineHeight = size + 3.0f, margin = 10.0f;
    // Never lower than six lines: with a font size of 13 a line is 16 high, so a window 200 high
    // gets 96 and not 90.
    const float width = io.DisplaySize.x, height = std::max(io.DisplaySize.y * kHeightShare, 6 * lineHeight);
    list.AddRectFilled({0, 0}, {width, height}, IM_COL32(12, 16, 22, 225));
    list.AddLine({0, height}, {width, height}, IM_COL32(120, 170, 220, 255), 2.0f);

    // The line being typed, with its caret, at the bottom.
    float y = height - margin - lineHeight;
    const std::string& text = line_.text();
    const std::string prompt = "> ";
    list.AddText(font, size, {margin, y}, IM_COL32(140, 200, 255, 255), prompt.c_str());
    const float textX = margin + font->CalcTextSizeA(size, FLT_MAX, 0.0f, prompt.c_str()).x;
    list.AddText(font, size, {textX, y}, IM_COL32(255, 255, 255, 255), text.c_str());
    const char* hint = "Tab completes   Up/Down: history   PageUp/PageDown: scroll   Esc or ~ closes";
    const float hintWidth = font->CalcTextSizeA(size, FLT_MAX, 0.0f, hint).x;
    const float typedWidth = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()).x;
    // Only while it leaves room for what is being typed.
    if (textX + typedWidth + 40.0f < width - margin - hintWidth)
        list.AddText(font, size, {width - margin - hintWidth, y}, IM_COL32(110, 130, 150, 255), hint);
    // Half a second on, half a second off.
    if (static_cast<int>(ImGui::GetTime() * 2.0) % 2 == 0) {
        // The cursor is a byte offset into the text, so the width up to it gives the caret's
        // place.
        const float caretX = textX + font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + line_.cursor()).x;
        list.AddLine({caretX, y + 1}, {caretX, y + size}, IM_COL32(255, 255, 255, 255), 1.5f);
    }
    // From here on y is the top of the next free row, going up; candidates, when there are some,
    // take one row from the pane.
    y -= lineHeight + 4.0f;
    list.AddLine({margin, y + lineHeight + 1.0f}, {width - margin, y + lineHeight + 1.0f}, IM_COL32(70, 90, 110, 255));
    if (!line_.candidates().empty()) {
        std::string shown;
        for (const auto& c : line_.candidates()) shown += c + "   ";
        list.AddText(font, size, {margin, y}, IM_COL32(160, 230, 160, 255), shown.c_str());
        y -= lineHeight;
    }

    // The pane, newest at the bottom, scrolled back by scroll_ lines.
    console_.pane().CopyTo(lines_);
    // The extra one counts the row at y itself: with y 90, margin 10 and lines of 16, rows start
    // at 90, 74, 58, 42, 26 and 10, which makes six.
    const int visible = std::max(1, static_cast<int>((y - margin) / lineHeight) + 1);
    // Stops with the oldest line in the top row: 100 lines with 6 visible allow 94. Storing the
    // result means surplus PageUps need no undoing.
    scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(lines_.size()) - visible));
    // A tab moves on to the next column stop: help lines its descriptions up that way.
    const float tabStop = size * 18.0f;
    for (int i = static_cast<int>(lines_.size()) - 1 - scroll_; i >= 0 && y >= margin - 1.0f; --i, y -= lineHeight) {
        const std::string& t = lines_[size_t(i)].text;
        float x = margin;
        size_t from = 0;
        // Each pass draws the piece up to the next tab or the end. The last piece leaves from at
        // size + 1, which ends the loop, and an empty line ends after one pass.
        while (from <= t.size()) {
            const size_t tab = std::min(t.find('\t', from), t.size());
            list.AddText(font, size, {x, y}, ColourOf(lines_[size_t(i)]), t.c_str() + from, t.c_str() + tab);
            x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, t.c_str() + from, t.c_str() + tab).x;
            // Moves to the first stop strictly beyond x: with stops 234 apart, text 100 wide
            // continues at 234, and text exactly 234 wide at 468.
            x = margin + (std::floor((x - margin) / tabStop) + 1.0f) * tabStop;
            from = tab + 1;
        }
    }
    if (scroll_ > 0) {
        const std::string more = std::to_string(scroll_) + " newer line(s) below (PageDown)";
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, more.c_str()).x;
        list.AddText(font, size, {width - margin - w, margin}, IM_COL32(255, 210, 90, 255), more.c_str());
    }
}

} // namespace kestrel
