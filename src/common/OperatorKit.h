#pragma once
// A gadget kit as it passes between the mission controller and the operator: how many of each gadget
// and the key each is used with. The controller fills one from the operator's class (or the developer
// kit) and hands it over at the mission start; the operator keeps and spends the amounts in its own
// fields and reports them back for the ability slots. Fields keep the operator's own names.
#include <cstdint>

#include "platform/core/KeyCode.h"

namespace kestrel {

struct OperatorKit {
    int32_t GrenadeAmount = 0;
    int32_t FlashAmount = 0;
    int32_t EMPAmount = 0;
    float DroneAmount = 0.0f;
    /// Wall cameras.
    float MinicamAmount = 0.0f;
    int32_t Breach_Amount = 0;
    int32_t WallBreach_Amount = 0;
    /// Tear gas.
    int32_t NoiseMakerAmount = 0;
    int32_t AdrenalineHealth_Amount = 0;
    /// Riot-shield hit points; above 0 means the operator carries a shield.
    float ShieldHp = 0.0f;
    float ThermalVisionAmount = 0.0f;
    int32_t ammoBag_amount = 0;

    KeyCode Grenade_Key = KeyCode::None;
    KeyCode Flashbang_Key = KeyCode::None;
    KeyCode EMP_Key = KeyCode::None;
    KeyCode Drone_Key = KeyCode::None;
    KeyCode MiniCam_Key = KeyCode::None;
    KeyCode Breach_Key = KeyCode::None;
    KeyCode WallBreach_Key = KeyCode::None;
    KeyCode NoiseMaker_Key = KeyCode::None;
    KeyCode AdrenalineHealth_Key = KeyCode::None;
    KeyCode RiotShield_Key = KeyCode::None;
    KeyCode ThermalVision_Key = KeyCode::None;
    KeyCode AmmoBag_Key = KeyCode::None;
};

} // namespace kestrel
