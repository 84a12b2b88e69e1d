// The end of the mission: downed players and failure, extraction, the report and its pay, leaving.
#include "mission/Manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "common/Downable.h"
#include "common/MissionOperator.h"
#include "common/ProfileKeys.h"
#include "mission/LevelHolder.h"
#include "mission/ManagerShared.h"
#include "common/DailyMissionProgress.h"
#include "mission/MissionMaps.h"
#include "mission/MissionReport.h"
#include "common/ReflectedCalls.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiText.h"

namespace kestrel {

using namespace mission_detail;

// --- Downed players and failure ---

void Manager::GotDowned() {
    // Without a network view the failure check runs directly. With one, the work is split: the
    // master client judges whether the mission has failed, and the other peers get the banner.
    net::NetworkView* view = pv.get();
    if (!view) {
        GotDownedRPC();
        return;
    }
    view->RPC("GotDownedRPC", net::RpcTarget::MasterClient);
    view->RPC("GotDownedRPCAll", net::RpcTarget::Others);
}

void Manager::GotDownedRPCAll() {
    if (!IsOffline()) NotificationOpen("Ally is injured", 2.0f);
}

void Manager::GotDownedRPC() {
    // Only the host decides failure, whoever sends this.
    if (!IsHost()) return;
    std::vector<Downable*>& avatars = avatarsScratch_;
    world().FindObjectsOfType(avatars);
    // The avatar of a player who just left is on its way out and stands for nobody.
    std::erase_if(avatars, [](const Downable* a) {
        const auto* c = dynamic_cast<const Component*>(a);
        return c && c->gameObject().destroyPending();
    });
    const bool allDown =
        !avatars.empty() && std::all_of(avatars.begin(), avatars.end(), [](const Downable* a) { return a->IsDown(); });
    avatars.clear(); // no pointers kept past this call
    if (allDown) MissionFailed();
}

void Manager::CheckDownedWhenSomeoneLeaves() {
    net::RoomClient* rooms = Rooms(world());
    const int inRoom = rooms && rooms->InRoom() ? rooms->PlayerCount() : 0;
    const bool someoneLeft = inRoom < playersInRoom_;
    playersInRoom_ = inRoom;
    // A downed host whose last standing teammate leaves would otherwise wait for ever: nobody is
    // left to go down and ask again.
    if (someoneLeft && inRoom > 0 && !GameEnd && IsHost()) GotDownedRPC();
}

void Manager::MissionFailed() { RpcAll("MissionFailedRPC"); }

void Manager::MissionFailedRPC() {
    // This and ExtractNow both test and set GameEnd, so whichever comes first decides the outcome
    // and the other is dropped. That also keeps MissionFinish from being scheduled, and paid, by
    // both.
    if (GameEnd || !FromHost("MissionFailedRPC")) return;
    GameEnd = true;
    LevelComplete = false;
    Invoke("MissionFinish", 2.0f);
}

void Manager::PlayersCoverEyes() { RpcAll("PlayersCoverEyesRPC"); }

void Manager::PlayersCoverEyesRPC() {
    if (MissionOperator* p = player.get()) CallIfDeclared(*p, "CoverEyes");
}

// --- The end and the report ---

void Manager::ExtractNow() {
    // Marks success on this peer without sending a call to others. The report follows after the
    // same two seconds as on failure.
    if (GameEnd) return;
    GameEnd = true;
    LevelComplete = true;
    Invoke("MissionFinish", 2.0f);
}

namespace {

// Report lines are formatted on the stack and copied into labels that kept room for them since the map
// loaded (PrepareReport), so the end of a mission allocates nothing. The longest line is under 64.
template <class... T> std::string_view FormatLine(std::span<char> buffer, fmt::format_string<T...> format, T&&... args) {
    // format_to_n reports the full length even when it had to cut the text, so the minimum keeps
    // the view inside the buffer: 40 characters into 32 bytes give a view of 32. The view points
    // into the caller's buffer and holds only until the next line is written there.
    const auto out = fmt::format_to_n(buffer.data(), buffer.size(), format, std::forward<T>(args)...);
    return {buffer.data(), std::min(out.size, buffer.size())};
}

} // namespace

void Manager::PrepareReport() {
    // More than a room's players; a bigger room grows the list once and it keeps that room.
    avatarsScratch_.reserve(16);
    constexpr size_t kLineRoom = 64;
    for (const Ref<UiText>* line : {&LevelName, &LevelFinishText, &MoneyEarned, &Kills, &Intel_Collected,
                                    &Mission_Complete, &Killed_Surrendered_Hostile, &Rank})
        if (UiText* t = line->get()) t->text.reserve(kLineRoom);
    // A fresh profile gets these keys from the first report; making room now keeps that write off the heap.
    if (ProfileStore* store = Profile(world())) {
        store->ReserveKey(profile_keys::Money);
        store->ReserveKey(profile_keys::GamesPlayed);
    }
}

void Manager::SetFinishText(const Ref<UiText>& line, std::string_view text) {
    // Assigning into the existing string reuses the room reserved by PrepareReport. A label that
    // is not set is skipped.
    if (UiText* t = line.get()) t->text.assign(text);
}

void Manager::MissionFinish() {
    const int32_t K = EnemiesKilled, B = BagsCollected, S = EnemiesSurrenderedKilled, Bn = BagsNeeded;
    char line[96];
    Show(LevelFinishScreen, true);
    if (LevelHolder* l = levelholder.get()) SetFinishText(LevelName, l->gameObject().name);
    SetFinishText(Kills, FormatLine(line, "{} Hostiles Neutralized : {} M", K, 5 * K));
    moneyEarned += 5 * K;
    SetFinishText(Intel_Collected, FormatLine(line, "{} Intel Collected : {} M", B, 10 * B));
    moneyEarned += 10 * B;
    SetFinishText(Killed_Surrendered_Hostile,
                  FormatLine(line, "{} Surrendered Hostiles Killed : {}", S, S <= 0 ? "+ Rank" : "- Rank"));
    std::string_view rank = "F";
    if (tutorial) {
        SetFinishText(LevelFinishText, "Tutorial Complete");
        SetFinishText(Mission_Complete, "Mission Finished");
        rank = "A";
        SetFinishText(Rank, rank);
    } else {
        SetFinishText(LevelFinishText, "Mission Report");
        if (LevelComplete) {
            SetFinishText(Mission_Complete, "Mission Complete : 100 M");
            moneyEarned += 100;
            const float r = ObjectiveRatio(5 * B + 5 * K - 5 * S - (UsedRevive ? 30 : 0), 5 * Bn + 5 * K);
            const double rd = r;
            if (rd > 0.6) rank = "D";
            if (rd > 0.7) rank = "C";
            if (rd > 0.8) rank = "B";
            if (rd > 0.9) rank = "A";
            if (r >= 1.0f) rank = "S";
            SetFinishText(Rank, rank);
        } else {
            SetFinishText(Mission_Complete, "Mission Fail : 0 M");
            SetFinishText(Rank, "F");
        }
    }
    // Doubling nothing is no offer: the button is only shown when the mission paid something.
    if (moneyEarned <= 0) Show(AdMoney, false);
    AddToProfile(world(), profile_keys::Money, moneyEarned);
    AddToProfile(world(), profile_keys::GamesPlayed, 1);
    ShowEarningsOnceCommitted(FormatLine(line, "{} M earned", moneyEarned));
    CompleteDailyMission(world(), DailyMissionType::MissionEnded);
    if (EventLog& events = world().events(); events.on())
        events.Emit(world().time().time(), "mission_state",
                    {{"stage", std::string("report")}, {"levelindex", levelindex}, {"nightmode", nightmode},
                     {"rank", std::string(rank)}, {"moneyEarned", moneyEarned}});
    PublishReport(rank);
}

void Manager::PublishReport(std::string_view rank) {
    auto* service = world().GetService<MissionReportService>();
    if (!service) return;
    MissionReport r;
    r.level = levelindex;
    if (LevelHolder* l = levelholder.get()) r.map = l->gameObject().name;
    else if (const MissionMap* m = FindMissionMap(levelindex)) r.map = std::string(m->scene);
    r.night = nightmode == 1;
    r.completed = LevelComplete;
    r.hostilesNeutralized = EnemiesKilled;
    r.hostilesNeeded = EnemiesKilledNeeded;
    r.hostilesArrested = EnemiesArrested;
    r.intelCollected = BagsCollected;
    r.intelNeeded = BagsNeeded;
    r.surrenderedKilled = EnemiesSurrenderedKilled;
    r.moneyEarned = moneyEarned;
    r.rank = rank;
    r.simulatedSeconds = world().time().time();
    service->Publish(r);
}

void Manager::DoubleMoney() {
    moneyEarned *= 2;
    char line[32];
    AddToProfile(world(), profile_keys::Money, moneyEarned / 2);
    ShowEarningsOnceCommitted(FormatLine(line, "{} M earned", moneyEarned));
    Show(AdMoney, false);
}

void Manager::ShowEarningsOnceCommitted(std::string_view text) {
    SetFinishText(MoneyEarned, text);
    ProfileStore* store = Profile(world());
    UiText* label = MoneyEarned.get();
    earningsCommit_ = store ? store->CommitTicket() : 0;
    earningsWithheld_ = label && store && !store->IsCommitted(earningsCommit_);
    // Only the drawing waits for the disk, never the mission: the line's text is set either way, so
    // every run plays (and hashes) alike however fast its disk is.
    if (label) label->withheld = earningsWithheld_;
}

void Manager::RevealEarningsOnceCommitted() {
    if (!earningsWithheld_) return;
    ProfileStore* store = Profile(world());
    if (store && !store->IsCommitted(earningsCommit_)) return;
    earningsWithheld_ = false;
    if (UiText* label = MoneyEarned.get()) label->withheld = false;
}

// --- Leaving ---

void Manager::Pause() {
    // Only toggles the panel; nothing here stops the game's clock.
    if (GameObject* panel = pause.get()) panel->SetActive(!panel->activeSelf());
}

void Manager::MainMenu() {
    world().LoadScene(kMenuScene);
    if (net::RoomClient* rooms = Rooms(world())) rooms->Disconnect();
    if (GameObject* holder = GlobalParent.get()) world().Destroy(holder);
}

void Manager::MainMenuNow() { MainMenu(); }

void Manager::MainMenuCancel() {
    // Does the same three things as MainMenu, but leaves the room before asking for the menu
    // scene.
    if (net::RoomClient* rooms = Rooms(world())) rooms->Disconnect();
    world().LoadScene(kMenuScene);
    if (GameObject* holder = GlobalParent.get()) world().Destroy(holder);
}

void Manager::RestartNow() {
    const Scene* scene = world().activeScene();
    // A scene without a build index cannot be loaded by number, so the request is logged and
    // dropped.
    if (!scene || scene->buildIndex() < 0) {
        log::Warning("mission: the active scene has no build index to restart");
        return;
    }
    world().LoadScene(scene->buildIndex());
}

} // namespace kestrel
