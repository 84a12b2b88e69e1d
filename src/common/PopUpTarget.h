#pragma once
// A practice target as the tutorial sees it: down or standing, laid down or stood up by whole groups.
// The target itself (`EnemyDecoy`, in ai/) derives from this, so the mission never includes the AI.
namespace kestrel {

class PopUpTarget {
public:
    /// Hit, or laid down: lying or on its way down.
    virtual bool IsDown() const = 0;
    virtual void SetDown(bool down) = 0;

protected:
    ~PopUpTarget() = default;
};

} // namespace kestrel
