#pragma once
// A piece of furniture the player opens and closes by touching it: a press on the object (the
// interact binding with the crosshair on it on a desktop, a tap on it on a touch screen) from close
// enough toggles it between two animation states. Each kind of furniture is a class of its own below
// (FurnitureToggles.h), differing only in its state names, log lines and reach. The state is this
// peer's alone: nothing is sent, and two peers may see the same door open and shut.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Animator;
class Camera;
class MissionHub;
template <class T> class TypeInfo;

/// What one kind of furniture plays and writes.
struct ToggleKind {
    const char* openState;
    const char* openLog;
    const char* closeState;
    const char* closeLog;
    /// Metres from the player below which a press counts.
    float reach = 15.0f;
    /// Writes the object's name to the log every frame the pointer is over it within reach.
    bool namesItself = false;
};

class FurnitureToggle : public Component {
public:
    /// The state machine of the moving part; each kind names this field its own way in data.
    Ref<Animator> anim;
    bool open_ = false;
    /// The player whose distance is measured; a toggle without one never reacts.
    Ref<GameObject> Player_;
    /// Takes the local operator as `Player_` once it is in play (maps, whose operator is spawned at
    /// run time, set this rather than `Player_`).
    bool findLocalPlayer = false;

    /// Plays the opening state and marks the object open; a press while it plays just turns back.
    void Opening();
    void Closing();
    /// Toggles as a press on the object does, the reach aside.
    void Toggle();
    virtual const ToggleKind& Kind() const = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    template <class T> static void Declare(TypeInfo<T>& t, const char* stateMachineField);

private:
    Ref<MissionHub> hub_;
    Ref<Camera> camera_;
    Camera* ViewCamera(bool pressed);
    bool PointerOnMe(bool& pressed);
    void FindPlayer();
};

} // namespace kestrel
