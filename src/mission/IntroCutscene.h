#pragma once
// Stands where the intro cutscenes will be: it takes the mission controller's intro requests (the
// `Play...` flags and the `Start...Cutscene` calls), and while the map's intro delay runs it covers
// the screen with a short fade and a title, so a player sees the insertion happen rather than a
// frozen start room.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
class Manager;
struct MissionMap;
class UiImage;
class UiText;

class IntroCutscene final : public Component {
public:
    /// Requests: helicopter insertion; plane, ship and crash intros. Cleared when served.
    bool Play = false;
    bool PlayPlaneCutscene = false;
    bool PlayShipCutscene = false;
    bool PlayCrashCutscene = false;

    /// Full-screen panel faded in and out (its colour's alpha is driven here).
    Ref<UiImage> fadePanel;
    /// Title shown on the panel while the intro runs.
    Ref<UiText> titleText;
    /// Seconds the fade takes, in and out.
    float fadeSeconds = 0.6f;
    /// The mission controller, found on creation.
    Ref<Manager> manager;

    /// The intro being shown ("" when none), and seconds since it began.
    std::string playing;
    float elapsed = 0.0f;

    void StartClinicCutscene();
    void StartRestoCutscene();
    void StartSubwayCutscene();
    void StartTutorialCutscene();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<IntroCutscene>& t);

    /// Panel opacity `elapsed` seconds into an intro of `length` seconds with `fade`-second ramps:
    /// up at the start, full while it runs, down over the last ramp, 0 outside.
    static float FadeAlpha(float elapsed, float length, float fade);

private:
    void Begin(std::string title);
    /// The map being played (by the mission controller's level index), or null.
    const MissionMap* Map() const;
    float Length() const;
};

} // namespace kestrel
