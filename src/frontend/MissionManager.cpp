#include "frontend/MissionManager.h"

#include <algorithm>

#include "common/DailyMissionText.h"
#include "common/ProfileKeys.h"
#include "frontend/DailyMissionPanel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel {

namespace {
constexpr int kSlots = 3;
}

void MissionManager::Reflect(TypeInfo<MissionManager>& t) {
    t.field("allmissions", &MissionManager::allmissions).doc("the catalogue, at least three");
    t.field("currentMissions", &MissionManager::currentMissions).doc("catalogue positions, slot order");
    t.invokable("CompleteMission", &MissionManager::CompleteMission);
    t.invokable("LoadMissions", &MissionManager::LoadMissions);
    t.invokable("GetNewMissions", &MissionManager::GetNewMissions);
    t.invokable("SaveMissions", &MissionManager::SaveMissions);
    t.invokable("MainMenuCall", &MissionManager::MainMenuCall);
}

MissionManager* MissionManager::Find(World& world) {
    MissionManager* live = nullptr;
    world.VisitObjects([&](GameObject& go) {
        if (live) return;
        if (auto* m = go.GetComponent<MissionManager>(); m && !m->duplicate_) live = m;
    });
    return live;
}

ProfileStore* MissionManager::Profile() const {
    auto* service = world().GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

void MissionManager::Awake() {
    MissionManager* first = nullptr;
    world().VisitObjects([&](GameObject& go) {
        if (first || &go == &gameObject()) return;
        if (auto* m = go.GetComponent<MissionManager>(); m && !m->duplicate_) first = m;
    });
    if (first) {
        duplicate_ = true;
        world().Destroy(&gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
    currentMissions.reserve(kSlots);
    if (allmissions.size() < size_t(kSlots))
        log::Warning("daily missions: the catalogue on \"{}\" holds {} missions; three are drawn, so some slots stay empty",
                     gameObject().name, allmissions.size());
    LoadMissions();
}

Mission* MissionManager::Current(int slot) {
    if (slot < 0 || size_t(slot) >= currentMissions.size()) return nullptr;
    const int32_t index = currentMissions[size_t(slot)];
    if (index < 0 || size_t(index) >= allmissions.size()) return nullptr;
    return &allmissions[size_t(index)];
}

void MissionManager::CompleteMission(int32_t type) {
    if (duplicate_) return;
    bool changed = false;
    for (int slot = 0; slot < int(currentMissions.size()); ++slot) {
        Mission* m = Current(slot);
        if (m && m->missionType == type && m->progress < m->progress_amountNeeded) {
            ++m->progress;
            changed = true;
        }
    }
    if (changed) SaveMissions();
}

void MissionManager::LoadMissions() {
    if (duplicate_) return;
    ProfileStore* profile = Profile();
    if (!profile || !profile->HasKey(profile_keys::Mission1)) {
        GetNewMissions();
        return;
    }
    currentMissions.clear();
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string_view key = profile_keys::MissionKey(slot);
        const std::string text = profile->GetText(key);
        if (LoadMissionHelper(text, slot)) continue;
        // Whatever wrote it, a text that names no mission of this catalogue cannot be counted on;
        // three new missions are better than a panel that shows the wrong one or none.
        log::Warning("daily missions: profile key \"{}\" holds \"{}\", not a mission of the catalogue; drawing new missions",
                     key, text);
        GetNewMissions();
        return;
    }
}

bool MissionManager::LoadMissionHelper(std::string_view text, int slot) {
    const std::optional<DailyMissionEntry> entry = ParseDailyMission(text);
    if (!entry || slot != int(currentMissions.size())) return false;
    if (entry->index < 0 || size_t(entry->index) >= allmissions.size()) return false;
    // Two slots on one record would count every event twice and pay once.
    if (std::find(currentMissions.begin(), currentMissions.end(), entry->index) != currentMissions.end()) return false;
    Mission& m = allmissions[size_t(entry->index)];
    if (entry->progress < 0 || entry->progress > m.progress_amountNeeded) return false;
    if (entry->completed != 0 && entry->completed != 1) return false;
    currentMissions.push_back(entry->index);
    m.progress = entry->progress;
    m.completed = entry->completed;
    return true;
}

void MissionManager::GetNewMissions() {
    if (duplicate_) return;
    // The draw has a source of its own: numbers taken from the world's would change what a mission
    // started from this scene does with its seed. It starts where the world's stands, mixed with the
    // missions it replaces and the draws before it, so that one draw after another differs.
    Random copy = world().random();
    uint64_t mix = (uint64_t(copy.NextU32()) << 32) ^ uint64_t(++draws_);
    for (int32_t index : currentMissions) mix = (mix ^ uint64_t(uint32_t(index))) * 1099511628211ull;
    Random draw(mix);
    currentMissions.clear();
    // Positions still to draw from: drawing removes one, so the three are distinct.
    std::vector<int32_t> pool(allmissions.size());
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = int32_t(i);
    for (int k = 0; k < kSlots && !pool.empty(); ++k) {
        const size_t pick = size_t(draw.Range(0, int(pool.size())));
        const int32_t index = pool[pick];
        pool.erase(pool.begin() + std::ptrdiff_t(pick));
        // A mission drawn again is a new mission: it does not keep the count, or the paid flag, of
        // the last time it was drawn.
        allmissions[size_t(index)].progress = 0;
        allmissions[size_t(index)].completed = 0;
        currentMissions.push_back(index);
    }
    SaveMissions();
    if (DailyMissionPanel* panel = world().FindObjectOfType<DailyMissionPanel>()) panel->MissionLoadMenu();
}

void MissionManager::SaveMissions() {
    if (duplicate_) return;
    ProfileStore* profile = Profile();
    if (!profile) return;
    for (int slot = 0; slot < int(currentMissions.size()); ++slot) {
        const Mission* m = Current(slot);
        if (!m) continue;
        profile->SetText(profile_keys::MissionKey(slot),
                         FormatDailyMission({currentMissions[size_t(slot)], m->progress, m->completed}));
    }
}

void MissionManager::MainMenuCall() {
    if (duplicate_) return;
    DailyMissionPanel* panel = world().FindObjectOfType<DailyMissionPanel>();
    if (!panel) return;
    LoadMissions();
    panel->MissionLoadMenu();
}

} // namespace kestrel
