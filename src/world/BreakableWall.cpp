#include "world/BreakableWall.h"

#include "common/ReflectedCalls.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/MeshDestroy.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace kestrel {

void BreakableWall::Reflect(TypeInfo<BreakableWall>& t) {
    using T = BreakableWall;
    t.field("IsGlass", &T::IsGlass);
    t.field("mainpart", &T::mainpart);
    t.field("parts", &T::parts);
    t.field("Fragmented", &T::Fragmented);
    t.invokable("FragmentNow", &T::FragmentNow);
    t.invokable("DestroyMainpart", &T::DestroyMainpart);
    t.invokable("DestroyParent", &T::DestroyParent);
}

void BreakableWall::FragmentNow() {
    if (Fragmented) return;
    if (IsGlass) {
        // The radius effects live with the operator's folder; they are reached by their declared call.
        for (const auto& c : gameObject().components())
            if (CallIfDeclared(*c, "SoundAlert", {kGlassAlert})) break;
        if (auto* audio = GetComponent<AudioSource>()) audio->Play();
    }
    Fragmented = true;
    GameObject& intact = Intact();
    // A wall without pre-made fragments bursts its own mesh (a blast may already have burst it from
    // where it stood); the object stays until DestroyParent, as one with fragments does.
    if (parts.empty())
        if (auto* mesh = intact.GetComponent<MeshDestroy>(); mesh && !mesh->broken()) {
            mesh->destroyObject = false;
            mesh->BreakNow();
        }
    if (auto* renderer = intact.GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
    for (const Ref<GameObject>& part : parts)
        if (GameObject* p = part.get()) p->SetActive(true);
    // The collider stays a moment so the blast that broke it still meets it.
    Invoke("DestroyMainpart", 0.2f);
    Invoke("DestroyParent", 2.0f);
}

void BreakableWall::DestroyMainpart() {
    GameObject& intact = Intact();
    // A wall that is its own intact part keeps its object (and this component) until DestroyParent.
    if (&intact != &gameObject()) intact.SetActive(false);
    else
        for (const auto& c : gameObject().components())
            if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->SetEnabled(false);
}

void BreakableWall::DestroyParent() { world().Destroy(&gameObject()); }

} // namespace kestrel
