#pragma once
// The line being typed into the console: editing at a cursor, the history of lines sent (Up, Down)
// and Tab completion through the console's commands. Text is UTF-8; the cursor moves by characters.
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class Console;

class ConsoleLine {
public:
    /// Lines kept in the history.
    static constexpr size_t kHistory = 100;

    const std::string& text() const { return text_; }
    /// Byte offset of the cursor in text().
    size_t cursor() const { return cursor_; }

    void Insert(std::string_view utf8);
    void Backspace();
    void Delete();
    void Left();
    void Right();
    void Home() { cursor_ = 0; }
    void End() { cursor_ = text_.size(); }
    /// An older line from the history (the one being typed is kept for coming back down).
    void HistoryUp();
    void HistoryDown();
    const std::vector<std::string>& history() const { return history_; }

    /// Completes the word before the cursor: the whole word when one candidate fits (with a space
    /// after, unless it goes on with a "."), else as far as all candidates agree; those are then
    /// kept in candidates() to be shown.
    void Complete(Console& console);
    const std::vector<std::string>& candidates() const { return candidates_; }

    /// Takes the line for running: it joins the history (unless it repeats the last one) and the
    /// line empties.
    std::string Submit();
    void Clear();

private:
    void Edited();
    std::string text_;
    size_t cursor_ = 0;
    std::vector<std::string> history_;
    /// Position in the history while browsing it; history_.size() when not browsing.
    size_t browsing_ = 0;
    std::string draft_;
    std::vector<std::string> candidates_;
};

} // namespace kestrel
