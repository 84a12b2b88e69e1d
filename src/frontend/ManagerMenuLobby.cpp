// The menu's lobby: the buttons write the launch keys and (quick play, the tutorial) load the game
// scene, whose connection does the rest. Pages change as the player goes from playing alone to the
// region and name page, to making or joining a room by code.
#include <filesystem>

#include "common/ProfileKeys.h"
#include "frontend/ManagerMenu.h"
#include "frontend/RoomLaunch.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {

/// Level index of the tutorial, and the scene that holds it.
constexpr int32_t kTutorialLevel = 50;
constexpr const char* kTutorialScene = "Tutorial";
/// Codes a room maker draws: four digits whose first (1 to 4) picks the room's identifier.
constexpr int32_t kFirstCode = 1111, kCodeEnd = 4998;

void Show(const Ref<GameObject>& page, bool shown) {
    if (GameObject* go = page.get()) go->SetActive(shown);
}

void Say(const Ref<UiText>& label, std::string text) {
    if (UiText* t = label.get()) t->text = std::move(text);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

std::string ManagerMenu::RegionLabel(int32_t index) { return std::string(RoomLaunch::RegionLabel(index)); }

std::string ManagerMenu::CleanName(const std::string& text, int32_t limit) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    std::string name = text.substr(begin, end - begin);
    // Cut at a character boundary: a UTF-8 continuation byte never starts a character.
    int32_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (chars++ == limit) {
            name.resize(i);
            while (!name.empty() && IsSpace(name.back())) name.pop_back();
            break;
        }
    }
    return name;
}

void ManagerMenu::StartLobby() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    serverIndex = profile->GetInt(profile_keys::Server);
    if (RegionLabel(serverIndex).empty()) serverIndex = 0;
    if (InputField* name = NameInput.get()) name->text = profile->GetText(profile_keys::Name);
    // A joiner who does not touch the field joins the code stored last; quick play's is not worth showing.
    if (InputField* code = CodeInput.get()) {
        const std::string stored = profile->GetText(profile_keys::Code);
        code->text = !stored.empty() && stored.front() != '0' ? stored : std::string();
    }
    // The menu opens on a mission alone; nothing online is under way until a lobby button says so.
    launch_ = Launch::Single;
    Say(TitleText, "Choose mission");
    ShowLobby(CreateRoomPanel.get());
    Show(CreateOptions, true);
    Show(CreateRoomMultiplayer, false);
}

void ManagerMenu::ShowLobby(GameObject* page) {
    for (const Ref<GameObject>* p : {&CreateRoomPanel, &RegionOptions, &OnlineOptions, &JoinRoomObject})
        if (GameObject* go = p->get()) go->SetActive(go == page);
    const bool online = page != CreateRoomPanel.get() || launch_ != Launch::Single;
    if (UiImage* tab = SinglePlayerTab.get()) tab->color = online ? otherSlotColor : chosenSlotColor;
    if (UiImage* tab = OnlineTab.get()) tab->color = online ? chosenSlotColor : otherSlotColor;
    // The mission card's two captions go with the card.
    if (page != CreateRoomPanel.get()) {
        Show(CreateOptions, false);
        Show(CreateRoomMultiplayer, false);
    }
}

void ManagerMenu::Disconnect() {
    if (auto* rooms = world().GetService<net::RoomService>()) rooms->client().Disconnect();
}

void ManagerMenu::QuickPlay() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    RoomLaunch::WriteQuickPlay(*profile, serverIndex);
    Say(MissionChosenName, "Quick play");
    ShowPage(MissionChosenScreen.get());
    world().LoadScene(kGameScene);
}

void ManagerMenu::SinglePlayer() {
    if (ProfileStore* profile = Profile()) {
        profile->SetInt(profile_keys::QuickPlay, 0);
        profile->SetInt(profile_keys::Offline, 1);
    }
    Disconnect();
    launch_ = Launch::Single;
    Say(TitleText, "Choose mission");
    ShowLobby(CreateRoomPanel.get());
    Show(CreateOptions, true);
    Show(CreateRoomMultiplayer, false);
}

void ManagerMenu::Tutorial() {
    Disconnect();
    ProfileStore* profile = Profile();
    if (!profile) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(world().resources().root() / "scenes" / (std::string(kTutorialScene) + ".json"),
                                          ec)) {
        // A build without the tutorial's scene: the first map alone teaches as much as there is.
        log::Info("menu: there is no tutorial scene; starting {} instead", levelNames.empty() ? "map 0" : levelNames[0]);
        launch_ = Launch::Single;
        level_index = 0;
        StartMission();
        return;
    }
    profile->SetInt(profile_keys::QuickPlay, 0);
    profile->SetInt(profile_keys::Offline, 1);
    profile->SetInt(profile_keys::CurrentLevelIndex, kTutorialLevel);
    Say(MissionChosenName, "Tutorial");
    ShowPage(MissionChosenScreen.get());
    world().LoadScene(kGameScene);
}

void ManagerMenu::OpenOnline() {
    launch_ = Launch::Single;
    ShowLobby(RegionOptions.get());
}

void ManagerMenu::Multiplayer() {
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::Offline, 0);
    ShowLobby(OnlineOptions.get());
}

void ManagerMenu::CreateRoom() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    const std::string code = std::to_string(world().random().Range(kFirstCode, kCodeEnd));
    profile->SetInt(profile_keys::CreateRoom, 1);
    profile->SetInt(profile_keys::QuickPlay, 0);
    profile->SetInt(profile_keys::Offline, 0);
    profile->SetText(profile_keys::Code, code);
    profile->SetInt(profile_keys::Server, serverIndex);
    launch_ = Launch::Create;
    Say(TitleText, "Create Room");
    ShowLobby(CreateRoomPanel.get());
    Show(CreateOptions, false);
    Show(CreateRoomMultiplayer, true);
    Say(Code, "Code :" + code);
}

void ManagerMenu::JoinRoom() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    profile->SetInt(profile_keys::CreateRoom, 0);
    profile->SetInt(profile_keys::QuickPlay, 0);
    profile->SetInt(profile_keys::Offline, 0);
    profile->SetInt(profile_keys::Server, serverIndex);
    // What the field shows is what is joined, typed now or left from last time.
    if (const InputField* field = CodeInput.get(); field && !field->text.empty())
        profile->SetText(profile_keys::Code, field->text);
    launch_ = Launch::Join;
    Say(TitleText, "Join Room");
    ShowLobby(JoinRoomObject.get());
}

void ManagerMenu::CodeUpdate(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (InputField* field = CodeInput.get(); field && field->text != digits) field->SetText(digits);
    if (ProfileStore* profile = Profile()) profile->SetText(profile_keys::Code, digits);
}

void ManagerMenu::NameUpdate(const std::string& text) {
    if (ProfileStore* profile = Profile()) profile->SetText(profile_keys::Name, CleanName(text, nameLimit));
}

void ManagerMenu::ServerUp() {
    if (serverIndex >= 2) return;
    ++serverIndex;
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::Server, serverIndex);
}

void ManagerMenu::ServerDown() {
    if (serverIndex <= 0) return;
    --serverIndex;
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::Server, serverIndex);
}

} // namespace kestrel
