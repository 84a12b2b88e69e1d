#pragma once
// Describes a map to the mission controller: its level index, the operators' spawn points, and the
// hostiles, traps and intelligence bags placed in the scene together with the fraction of each that
// the host removes at mission start. It also gives the map its ambience, light and sky once the
// mission runs.
#include <cstddef>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/render/RenderSettings.h"

namespace kestrel {

class Manager;
class NetObjectDestroy;
template <class T> class TypeInfo;

class LevelHolder final : public Component {
public:
    /// The mission controller, found on creation.
    Ref<Manager> manager;
    /// This map's level index.
    int32_t levelindex = 0;
    /// Operator spawn points (position and rotation).
    std::vector<Ref<GameObject>> spawns;
    /// Fraction (0..1) of `Traps` deactivated at set-up.
    float TrapsDivision = 2.0f;
    /// Fraction (0..1) of `Enemies` removed at set-up.
    float EnemyDivision = 1.0f;
    /// Fraction (0..1) of `Bags` removed at set-up.
    float BagsDivision = 1.0f;
    std::vector<Ref<NetObjectDestroy>> Traps;
    std::vector<Ref<NetObjectDestroy>> Enemies;
    std::vector<Ref<NetObjectDestroy>> Bags;
    /// Ambient light of the map by day.
    Color ambientColor{0.35f, 0.37f, 0.42f, 1.0f};
    /// Sky of the map by day.
    SkyMaterial skybox;
    /// At night the map's sun becomes a moon: its strength is scaled by this and takes this colour, so
    /// the lamps and the gun's light are what light the rooms.
    float nightSunScale = 0.08f;
    Color nightSunColor{0.55f, 0.65f, 1.0f, 1.0f};
    /// The start-of-mission look has been applied.
    bool Started = false;

    /// How many of `size` entries a division removes: trunc(division × size), toward zero, and never
    /// more than the list holds nor fewer than none.
    static int32_t Removals(float division, size_t size);

    /// Host, at mission start: removes each list's division at random on every peer, and with the
    /// profile's "DisableEnemies" every hostile left.
    void SetupObjects();
    /// The player's night vision: a bright ambient light.
    void NightVisionOn();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<LevelHolder>& t);

private:
    /// Registers with the mission controller, which reads the map's objectives at once.
    void Register();
    /// Picks `n` entries of `list` at random, removing each on every peer and from the list.
    void RemoveRandom(std::vector<Ref<NetObjectDestroy>>& list, int32_t n, bool deactivate);
    void SetAmbient(const Color& c);
    /// Dims every directional light of the map to moonlight.
    void DimSun();
    void SetSky(const SkyMaterial& sky);
};

} // namespace kestrel
