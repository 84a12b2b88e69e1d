/*
 * Plays a mission's intro as a title over a fading panel. An intro starts either from a request
 * flag, which Update picks up, or from one of the Start methods, which begin at once; both go
 * through Begin. Update then advances the clock, sets the opacity of panel and title, and ends the
 * intro when the map's intro delay has passed. The text in playing doubles as the running state:
 * empty means idle.
 */
#include "mission/IntroStandIn.h"

#include <algorithm>

#include "mission/Manager.h"
#include "mission/MissionMaps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void IntroStandIn::Reflect(TypeInfo<IntroStandIn>& t) {
    t.field("Play", &IntroStandIn::Play, false).doc("request: helicopter insertion");
    t.field("PlayPlaneCutscene", &IntroStandIn::PlayPlaneCutscene, false);
    t.field("PlayShipCutscene", &IntroStandIn::PlayShipCutscene, false);
    t.field("PlayCrashCutscene", &IntroStandIn::PlayCrashCutscene, false);
    t.field("fadePanel", &IntroStandIn::fadePanel);
    t.field("titleText", &IntroStandIn::titleText);
    t.field("fadeSeconds", &IntroStandIn::fadeSeconds, 0.6f);
    t.invokable("StartClinicCutscene", &IntroStandIn::StartClinicCutscene);
    t.invokable("StartRestoCutscene", &IntroStandIn::StartRestoCutscene);
    t.invokable("StartSubwayCutscene", &IntroStandIn::StartSubwayCutscene);
    t.invokable("StartTutorialCutscene", &IntroStandIn::StartTutorialCutscene);
}

void IntroStandIn::Awake() {
    manager = world().FindObjectOfType<Manager>();
}

void IntroStandIn::StartClinicCutscene() {
    Begin("Arriving at the clinic");
}
void IntroStandIn::StartRestoCutscene() {
    Begin("Entering the restaurant");
}
void IntroStandIn::StartSubwayCutscene() {
    Begin("Descending into the subway");
}
void IntroStandIn::StartTutorialCutscene() {
    Begin("Training");
}

// Rises over the first fade seconds and falls over the last, by the distance to the nearer end.
// With length 3 and fade 0.6, 0.3 s gives 0.5, 1.5 s gives 1 and 2.7 s gives 0.5 again. A length
// under twice the fade never reaches 1.
float IntroStandIn::FadeAlpha(float elapsed, float length, float fade) {
    if (elapsed < 0.0f || elapsed >= length) return 0.0f;
    // Also keeps the division below from dividing by zero.
    if (fade <= 0.0f) return 1.0f;
    return std::clamp(std::min(elapsed, length - elapsed) / fade, 0.0f, 1.0f);
}

const MissionMap* IntroStandIn::Map() const {
    const Manager* m = manager.get();
    return m ? FindMissionMap(m->levelindex) : nullptr;
}

// Without a manager or a known map the length is 0, so Update ends the intro in the frame it first
// handles it.
float IntroStandIn::Length() const {
    const MissionMap* map = Map();
    return map ? map->introDelay : 0.0f;
}

// Starting over a running intro replaces its title and restarts the clock; nothing is queued.
void IntroStandIn::Begin(std::string title) {
    playing = std::move(title);
    elapsed = 0.0f;
    if (UiText* text = titleText.get()) {
        const MissionMap* map = Map();
        text->text = map ? std::string(map->scene) + "\n" + playing : playing;
    }
}

void IntroStandIn::Update() {
    // One request a frame is served, in the order the intros are listed; each flag clears when taken.
    if (Play) {
        Play = false;
        Begin("Helicopter insertion");
    } else if (PlayPlaneCutscene) {
        PlayPlaneCutscene = false;
        Begin("Boarding the plane");
    } else if (PlayShipCutscene) {
        PlayShipCutscene = false;
        Begin("Boarding the ship");
    } else if (PlayCrashCutscene) {
        PlayCrashCutscene = false;
        Begin("Helicopter down");
    }
    if (playing.empty()) return;

    const float length = Length();
    // Taken before the clock advances, so the first frame has alpha 0 and the panel is still
    // inactive.
    const float alpha = FadeAlpha(elapsed, length, fadeSeconds);
    if (UiImage* panel = fadePanel.get()) {
        panel->color.a = alpha;
        panel->gameObject().SetActive(alpha > 0.0f);
    }
    if (UiText* text = titleText.get()) text->color.a = alpha;
    elapsed += world().time().deltaTime();
    if (elapsed >= length) {
        playing.clear();
        // The panel is switched off here because the next Update returns early once playing is
        // empty.
        if (UiImage* panel = fadePanel.get()) panel->gameObject().SetActive(false);
    }
}

} // namespace kestrel
