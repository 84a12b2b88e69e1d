/*
 * Keeps a text field's content within its filter and character limit while it is edited. Typed
 * text and SetText both go through Append, which drops what is not allowed, and then through
 * Changed, which compares the result with a copy taken beforehand. Backspace cuts the text
 * directly but reports through Changed too. OnText needs both the focus and interactable, while
 * SetText needs neither. Ending an edit goes through OnDeselect, whether a key or a loss of focus
 * causes it.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KESTREL_ENUM(kestrel::ContentType, {"Standard", kestrel::ContentType::Standard},
             {"Integer", kestrel::ContentType::Integer}, {"Decimal", kestrel::ContentType::Decimal},
             {"Alphanumeric", kestrel::ContentType::Alphanumeric})

namespace kestrel {
namespace {

/// Byte length of the UTF-8 sequence starting with `lead` (1 for a stray continuation byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Hops from lead byte to lead byte, so "é" (two bytes) counts once. A sequence cut off at the end
// still counts as one, since the hop past the end just stops the loop.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

void InputField::Reflect(TypeInfo<InputField>& t) {
    t.field("interactable", &InputField::interactable);
    t.field("text", &InputField::text);
    t.field("placeholder", &InputField::placeholder).doc("dimmed hint while empty");
    t.field("characterLimit", &InputField::characterLimit).doc("characters; 0 = no limit");
    t.field("contentType", &InputField::contentType);
    t.field("onValueChanged", &InputField::onValueChanged).doc("methods called with the text after each change");
    t.field("onEndEdit", &InputField::onEndEdit).doc("methods called with the text when editing ends");
    t.invokable("SetText", &InputField::SetText);
}

size_t InputField::length() const { return CodePoints(text); }

void InputField::Append(std::string& into, const std::string& typed) const {
    size_t count = CodePoints(into);
    for (size_t i = 0; i < typed.size();) {
        // A sequence cut short at the end of the input is clipped to the bytes that are there, so
        // i never passes typed.size().
        size_t n = std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
        std::string cp = typed.substr(i, n);
        i += n;
        // Tested against what was accepted so far, so rejected characters use up no room: "a1b2c3"
        // into an empty Integer field with limit 2 gives "12".
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        char c = cp[0];
        bool ok = true;
        switch (contentType) {
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // there and fail as control codes.
        case ContentType::Standard: ok = static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; break;
        case ContentType::Integer: ok = IsDigit(c) || (c == '-' && into.empty()); break;
        case ContentType::Decimal:
            // Both tests look at the text built so far, not at the typed piece: "1-2.5.3" into an
            // empty field becomes "12.53".
            ok = IsDigit(c) || (c == '-' && into.empty()) || (c == '.' && into.find('.') == std::string::npos);
            break;
        case ContentType::Alphanumeric: ok = IsAsciiAlnum(c); break;
        }
        if (n > 1 && contentType != ContentType::Standard) ok = false;
        if (!ok) continue;
        into += cp;
        ++count;
    }
}

void InputField::Changed(const std::string& before) {
    if (text != before) InvokeUiCalls(world(), onValueChanged, {text}, "onValueChanged");
}

void InputField::SetText(const std::string& value) {
    std::string before = text;
    // Cleared before Append, so the limit counts from zero and a leading minus is accepted again.
    text.clear();
    Append(text, value);
    Changed(before);
}

void InputField::OnText(const std::string& typed) {
    if (!focused_ || !interactable) return;
    std::string before = text;
    Append(text, typed);
    Changed(before);
}

void InputField::OnKey(KeyCode key) {
    if (!focused_) {
        // Reached by keyboard or pad: submit starts editing.
        if (key == KeyCode::Return || key == KeyCode::KeypadEnter) focused_ = interactable;
        // Without this return, the Return press that starts the edit would fall through and end it
        // at once.
        return;
    }
    if (key == KeyCode::Backspace && !text.empty()) {
        std::string before = text;
        // Step back over continuation bytes so a multi-byte character goes whole.
        size_t i = text.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        text.erase(i);
        Changed(before);
    } else if (key == KeyCode::Return || key == KeyCode::KeypadEnter || key == KeyCode::Escape) {
        OnDeselect();
    }
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before the calls go out, so a call that leads back here returns early and onEndEdit
    // is not fired twice for one edit.
    focused_ = false;
    InvokeUiCalls(world(), onEndEdit, {text}, "onEndEdit");
}

} // namespace kestrel
