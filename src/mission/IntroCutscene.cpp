#include "mission/IntroCutscene.h"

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

void IntroCutscene::Reflect(TypeInfo<IntroCutscene>& t) {
    t.field("Play", &IntroCutscene::Play).doc("request: helicopter insertion");
    t.field("PlayPlaneCutscene", &IntroCutscene::PlayPlaneCutscene);
    t.field("PlayShipCutscene", &IntroCutscene::PlayShipCutscene);
    t.field("PlayCrashCutscene", &IntroCutscene::PlayCrashCutscene);
    t.field("fadePanel", &IntroCutscene::fadePanel);
    t.field("titleText", &IntroCutscene::titleText);
    t.field("fadeSeconds", &IntroCutscene::fadeSeconds);
    t.invokable("StartClinicCutscene", &IntroCutscene::StartClinicCutscene);
    t.invokable("StartRestoCutscene", &IntroCutscene::StartRestoCutscene);
    t.invokable("StartSubwayCutscene", &IntroCutscene::StartSubwayCutscene);
    t.invokable("StartTutorialCutscene", &IntroCutscene::StartTutorialCutscene);
}

void IntroCutscene::Awake() {
    manager = world().FindObjectOfType<Manager>();
}

void IntroCutscene::StartClinicCutscene() {
    Begin("Arriving at the clinic");
}
void IntroCutscene::StartRestoCutscene() {
    Begin("Entering the restaurant");
}
void IntroCutscene::StartSubwayCutscene() {
    Begin("Descending into the subway");
}
void IntroCutscene::StartTutorialCutscene() {
    Begin("Training");
}

float IntroCutscene::FadeAlpha(float elapsed, float length, float fade) {
    if (elapsed < 0.0f || elapsed >= length) return 0.0f;
    if (fade <= 0.0f) return 1.0f;
    return std::clamp(std::min(elapsed, length - elapsed) / fade, 0.0f, 1.0f);
}

const MissionMap* IntroCutscene::Map() const {
    const Manager* m = manager.get();
    return m ? FindMissionMap(m->levelindex) : nullptr;
}

float IntroCutscene::Length() const {
    const MissionMap* map = Map();
    return map ? map->introDelay : 0.0f;
}

void IntroCutscene::Begin(std::string title) {
    playing = std::move(title);
    elapsed = 0.0f;
    if (UiText* text = titleText.get()) {
        const MissionMap* map = Map();
        text->text = map ? std::string(map->scene) + "\n" + playing : playing;
    }
}

void IntroCutscene::Update() {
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
    const float alpha = FadeAlpha(elapsed, length, fadeSeconds);
    if (UiImage* panel = fadePanel.get()) {
        panel->color.a = alpha;
        panel->gameObject().SetActive(alpha > 0.0f);
    }
    if (UiText* text = titleText.get()) text->color.a = alpha;
    elapsed += world().time().deltaTime();
    if (elapsed >= length) {
        playing.clear();
        if (UiImage* panel = fadePanel.get()) panel->gameObject().SetActive(false);
    }
}

} // namespace kestrel
