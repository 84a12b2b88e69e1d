/*
 * Edits the typed line as UTF-8 bytes, with a byte cursor kept at the start of a character.
 * Changes to the text end history browsing and drop the shown candidates, mostly through Edited.
 * Up and Down swap history entries into the text, with the unsent line set aside in draft_. Submit
 * hands the line out and records it.
 */
#include "platform/console/ConsoleLine.h"

#include "platform/console/Console.h"

namespace kestrel {

namespace {
// True for bytes of the form 10xxxxxx, which never start a UTF-8 character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

void ConsoleLine::Edited() {
    browsing_ = history_.size();
    candidates_.clear();
}

void ConsoleLine::Insert(std::string_view utf8) {
    text_.insert(cursor_, utf8);
    cursor_ += utf8.size();
    Edited();
}

void ConsoleLine::Backspace() {
    if (cursor_ == 0) return;
    size_t from = cursor_ - 1;
    while (from > 0 && Continuation(text_[from])) --from;
    text_.erase(from, cursor_ - from);
    cursor_ = from;
    Edited();
}

void ConsoleLine::Delete() {
    if (cursor_ >= text_.size()) return;
    size_t to = cursor_ + 1;
    while (to < text_.size() && Continuation(text_[to])) ++to;
    text_.erase(cursor_, to - cursor_);
    Edited();
}

void ConsoleLine::Left() {
    if (cursor_ == 0) return;
    --cursor_;
    while (cursor_ > 0 && Continuation(text_[cursor_])) --cursor_;
}

void ConsoleLine::Right() {
    if (cursor_ >= text_.size()) return;
    ++cursor_;
    while (cursor_ < text_.size() && Continuation(text_[cursor_])) ++cursor_;
}

void ConsoleLine::HistoryUp() {
    if (history_.empty() || browsing_ == 0) return;
    // Only the first step up saves the draft; later steps would overwrite it with a history entry.
    if (browsing_ == history_.size()) draft_ = text_;
    text_ = history_[--browsing_];
    cursor_ = text_.size();
    candidates_.clear();
}

void ConsoleLine::HistoryDown() {
    if (browsing_ >= history_.size()) return;
    ++browsing_;
    text_ = browsing_ == history_.size() ? draft_ : history_[browsing_];
    cursor_ = text_.size();
    candidates_.clear();
}

void ConsoleLine::Complete(Console& console) {
    const std::string before = text_.substr(0, cursor_);
    Console::Completion c = console.Complete(before);
    candidates_.clear();
    if (c.candidates.empty()) return;
    std::string common = c.candidates.front();
    for (const auto& candidate : c.candidates) {
        size_t n = 0;
        while (n < common.size() && n < candidate.size() && common[n] == candidate[n]) ++n;
        common.resize(n);
    }
    // With "ti" typed and "timescale" the one candidate, the text becomes "timescale " and the
    // cursor 10.
    if (c.candidates.size() == 1 && !common.empty() && common.back() != '.') common += ' ';
    if (c.candidates.size() > 1) candidates_ = std::move(c.candidates);
    // A shared part shorter than the typed word would delete typed characters, so the text stays.
    if (common.size() < before.size() - c.start) return;
    text_.replace(c.start, cursor_ - c.start, common);
    cursor_ = c.start + common.size();
    browsing_ = history_.size();
}

std::string ConsoleLine::Submit() {
    std::string line = std::move(text_);
    Clear();
    if (!line.empty() && (history_.empty() || history_.back() != line)) {
        history_.push_back(line);
        if (history_.size() > kHistory) history_.erase(history_.begin());
    }
    // Clear set this before the push, so it is one short when the line was added.
    browsing_ = history_.size();
    return line;
}

void ConsoleLine::Clear() {
    text_.clear();
    cursor_ = 0;
    draft_.clear();
    Edited();
}

} // namespace kestrel
