#pragma once
// The older variant of the hostile behaviour, chosen in a hostile's data by naming this component in
// place of EnemyAI: the same fields, timers, remote-call names and steps, except that it has no AMG
// kind (its melee kind keeps its detection rate), never strafes, chases only a player it still sees
// beyond shooting range, sets "Run" from Can_Run, walks its patrol every frame without the line test
// between nodes and holds only the node it walks to, animates only "Walk", aims 0.7 m above the head,
// leaves the refusals of a look-at to the host and of a look-around to each peer, and hears no other
// hostile's warning.
#include "ai/EnemyAI.h"

namespace kestrel {

class EnemyAIBackup final : public EnemyAI {
public:
    static void Reflect(TypeInfo<EnemyAIBackup>& t);

    void LookAt(const Vec3& pos, int32_t time) override;
    void LookAtRPC(const Vec3& pos, int32_t time) override;
    void LookAround() override;
    void LookAroundRPC() override;
    void ShootAnimRPC() override;

protected:
    void SetupEnemy() override;
    void ChaseEndUpdate() override;
    void StrafeUpdate(float) override {}
    void AnimateMovement(Animator& a, float dt) override;
    bool ChooseNode() override;
    bool ChasesLostPlayer() const override { return false; }
    void AfterAlertBlend() override;
    bool PatrolsEachFrame() const override { return true; }
    Vec3 AimOffset() const override { return Vec3{0.0f, 0.7f, 0.0f}; }
    bool HearsWarnings() const override { return false; }
};

} // namespace kestrel
