#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

/// A scene's say over the on-screen touch controls: whether they show, and the commands its
/// buttons send to the layout editor ("EditLayout", "SaveLayout", "ResetLayout"). The app's touch
/// overlay draws the controls, runs the editor and stores the layout; it reads this component.
class TouchHud final : public Component {
public:
    bool visible = true;  ///< show the touch controls in this scene (as `--touch` does everywhere)
    /// Leave it to the device instead of `visible`: a phone shows them from its first touch, `--touch` always.
    bool followDevice = false;
    /// Desktop pieces the touch controls stand in for (key-hint slots, a second pause button), hidden
    /// while the controls show.
    std::vector<Ref<GameObject>> hiddenWhileShown;
    bool editing = false; ///< the layout editor is open
    float opacity = 1.0f; ///< 0 invisible .. 1 as designed (a transparency setting binds here)

    static void Reflect(TypeInfo<TouchHud>& t);

    void SetVisible(bool show) { visible = show; }
    void SetOpacity(float value) { opacity = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }
    /// Opens the editor, or closes it without saving.
    void EditLayout() { editing = !editing; }
    /// Closes the editor and asks for the layout to be stored.
    void SaveLayout() {
        editing = false;
        saveRequested_ = true;
    }
    /// Asks for the designed layout back (stored only by a later save).
    void ResetLayout() { resetRequested_ = true; }

    /// The overlay tells each frame whether the controls show; the desktop pieces follow.
    void SetShown(bool shown);
    bool shown() const { return shown_; }

    /// True once per request: the overlay acts on it.
    bool TakeSaveRequest() { return Take(saveRequested_); }
    bool TakeResetRequest() { return Take(resetRequested_); }

private:
    static bool Take(bool& flag) {
        bool was = flag;
        flag = false;
        return was;
    }
    bool shown_ = false;
    bool saveRequested_ = false;
    bool resetRequested_ = false;
};

} // namespace kestrel
