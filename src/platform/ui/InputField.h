#pragma once
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace kestrel {

/// What an input field accepts.
enum class ContentType {
    Standard,     ///< anything printable
    Integer,      ///< digits, a leading minus
    Decimal,      ///< digits, a leading minus, one decimal point
    Alphanumeric, ///< ASCII letters and digits (room codes, call signs)
};

/// Single-line text entry. A click gives it the focus; typed text is filtered and cut at the
/// character limit; Return or Esc end the edit. onValueChanged gets the text after each change,
/// onEndEdit when editing ends (both a string).
class InputField final : public Selectable {
public:
    std::string text;
    /// Shown dimmed while the field is empty and not being edited: what to type there.
    std::string placeholder;
    int32_t characterLimit = 0; ///< characters (not bytes); 0 = no limit
    ContentType contentType = ContentType::Standard;
    std::vector<UiCall> onValueChanged;
    std::vector<UiCall> onEndEdit;

    static void Reflect(TypeInfo<InputField>& t);

    bool focused() const { return focused_; }
    /// Replaces the text, applying the filter and the limit; fires onValueChanged on a change.
    void SetText(const std::string& value);
    /// Characters (UTF-8 code points) in the text.
    size_t length() const;

    void OnPointerDown(const UiPointer&) override { focused_ = true; }
    void OnText(const std::string& typed) override;
    void OnKey(KeyCode key) override;
    void OnDeselect() override;
    bool keepsFocus() const override { return true; }
    bool capturesArrows() const override { return focused_; }

private:
    /// Appends what the filter and the limit allow of `typed` to `into`.
    void Append(std::string& into, const std::string& typed) const;
    void Changed(const std::string& before);
    bool focused_ = false;
};

} // namespace kestrel
