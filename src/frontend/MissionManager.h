#pragma once
// The daily missions: three drawn from the catalogue, counted by the reports the game sends
// (`CompleteMission` with a `DailyMissionType` number, through `CompleteDailyMission`), and stored in
// the profile after every change so progress made in a mission survives a run that never returns to
// the menu. One instance lives for the whole run: the first one made keeps itself across scene loads
// and any later copy (the game scene carries one for runs that skip the menu) removes itself.
// Paying rewards and showing the missions is the menu's panel (`DailyMissionPanel`).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Mission.h"
#include "platform/core/Component.h"

namespace kestrel {

class ProfileStore;
template <class T> class TypeInfo;

class MissionManager final : public Component {
public:
    /// The catalogue; at least three entries, so that three distinct missions can be drawn.
    std::vector<Mission> allmissions;
    /// The current missions in slot order, as positions in `allmissions`: a slot is the catalogue's
    /// own record, so progress made through either is the same progress.
    std::vector<int32_t> currentMissions;

    void Awake() override;

    /// One event of `type`: every current mission of that type below its goal counts it.
    void CompleteMission(int32_t type);
    /// The stored missions, or a fresh draw when there are none or what is stored is not three
    /// missions of this catalogue.
    void LoadMissions();
    /// Three distinct missions at random, each starting from nothing; stores them and refreshes the
    /// menu's panel when there is one.
    void GetNewMissions();
    void SaveMissions();
    /// The menu is showing: reload the missions and let its panel show and pay them.
    void MainMenuCall();
    /// Puts the mission a stored text names into `slot`. False when the text is not three integers,
    /// names no catalogue entry or one already drawn, or holds a progress or flag out of range.
    bool LoadMissionHelper(std::string_view text, int slot);

    /// The mission in `slot`, or null when fewer were drawn.
    Mission* Current(int slot);
    /// The run's live instance (not a copy that is removing itself), or null.
    static MissionManager* Find(World& world);

    static void Reflect(TypeInfo<MissionManager>& t);

private:
    ProfileStore* Profile() const;
    /// A later copy: it counts nothing and is gone at the end of the frame.
    bool duplicate_ = false;
    /// Draws made by this instance, so that two in a row differ.
    uint32_t draws_ = 0;
};

} // namespace kestrel
