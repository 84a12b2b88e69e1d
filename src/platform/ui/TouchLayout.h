#pragma once
// The touch controls placed like UI elements on a canvas, so an arrangement the player made on one
// screen keeps its look on another and can be stored as anchored positions and scales. The input
// model (TouchControls) works in pixels; this turns placements into its pixel positions.
#include <span>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"

namespace kestrel {

class TouchControls;

/// Where one touch control sits: a point anchor on the screen, an offset from it and a scale.
struct TouchPlacement {
    Vec2 anchor;           ///< fraction of the screen, origin bottom left ((1, 0) = bottom right corner)
    Vec2 anchoredPosition; ///< canvas units from the anchor to the control's centre, y up
    float scale = 1.0f;    ///< uniform; 1 = the size it was designed at
    bool operator==(const TouchPlacement&) const = default;
};

/// One control's saved numbers: anchored x and y (canvas units) and scale.
struct TouchLayoutEntry {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
};

/// Control k is the stick for k = 0 and button k - 1 after it; the look area is not placed, it is
/// always the right half of the screen.
class TouchLayout {
public:
    /// The scale range the editor allows: smaller is hard to hit, larger covers the view.
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 2.5f;

    Vec2 referenceResolution{1920, 1080}; ///< pixels the placements are written for
    float matchWidthOrHeight = 0.5f;      ///< as a canvas: 0 = scale with width, 1 = with height

    /// Placements measured from `design`, a TouchControls laid out in pixels on a screen of
    /// `referenceResolution`: each control anchors to its nearest screen corner and gets scale 1.
    static TouchLayout Measure(const TouchControls& design, Vec2 referenceResolution = {1920, 1080});

    size_t size() const { return placements_.size(); }
    const TouchPlacement& placement(size_t control) const { return placements_[control]; }
    TouchPlacement& placement(size_t control) { return placements_[control]; }
    const std::vector<TouchPlacement>& placements() const { return placements_; }
    /// What the layout calls control k: "JoystickMove" for the stick, a button's label after it.
    const std::string& name(size_t control) const { return names_[control]; }

    /// Pixels per canvas unit on a screen of `screen` pixels (the canvas rule).
    float ScaleFactor(Vec2 screen) const;
    /// Centre of a control in pixels, origin bottom left (the pointer's space).
    Vec2 Centre(size_t control, Vec2 screen) const;
    /// Radius of a control in pixels.
    float Radius(size_t control, Vec2 screen) const;
    /// The topmost control whose circle holds `pointer` (pixels, origin bottom left), or -1.
    /// Buttons come before the stick, later buttons before earlier ones, as the fingers find them.
    int ControlAt(Vec2 pointer, Vec2 screen) const;

    /// Writes pixel positions and scales into `touch` for a screen of `screen` pixels. Controls
    /// beyond the placements keep theirs.
    void Place(TouchControls& touch, Vec2 screen) const;

    /// The numbers to store, one entry per control in order.
    std::vector<TouchLayoutEntry> Entries() const;
    /// Takes stored numbers: entry k moves control k. Entries past the last control are ignored and
    /// controls past the last entry keep their placement, so a layout saved before a control was
    /// added still loads. A scale outside the editor's range (an unreadable number reads as 0) is
    /// clamped into it: a control shrunk to nothing could never be found again to fix it.
    void Apply(std::span<const TouchLayoutEntry> entries);
    /// Back to the measured design.
    void Reset() { placements_ = design_; }

private:
    std::vector<TouchPlacement> placements_;
    std::vector<TouchPlacement> design_;
    std::vector<float> radius_; ///< canvas units at scale 1
    std::vector<std::string> names_;
};

} // namespace kestrel
