/*
 * Keeps a single starter object alive across scene loads and brings the advertising platform up
 * through it. Awake settles which copy stays, Start then configures and initialises the platform,
 * and the completion callback asks for the first rewarded advert.
 */
#include "frontend/AdsStartup.h"

#include "platform/ads/AdsService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void AdsSettings::Reflect(TypeInfo<AdsSettings>& t) {
    t.field("privacy", &AdsSettings::privacy);
    t.field("local", &AdsSettings::local).doc("the local backend's behaviour");
}

void AdsStartup::Reflect(TypeInfo<AdsStartup>& t) { t.field("settings", &AdsStartup::settings); }

void AdsStartup::Awake() {
    bool another = false;
    world().VisitObjects([&](GameObject& go) {
        if (another || &go == &gameObject()) return;
        // Copies already giving way are passed over, so two copies that see each other do not both
        // leave.
        if (auto* s = go.GetComponent<AdsStartup>(); s && !s->duplicate_) another = true;
    });
    if (another) {
        duplicate_ = true;
        world().Destroy(&gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void AdsStartup::Start() {
    if (duplicate_) return;
    auto* service = world().GetService<ads::AdsService>();
    if (!service) {
        log::Warning("adverts: no advertising SDK in this build; the advert offers will say so");
        return;
    }
    // Done before Initialise, so the local backend has its behaviour set when it starts up.
    if (ads::LocalAdvertising* local = service->local()) local->Configure(settings.local);
    ads::AdvertisingPlatform* sdk = &service->platform();
    sdk->Initialise(settings.privacy, [sdk](bool ok, const std::string& why) {
        if (!ok) {
            log::Warning("adverts: the advertising SDK did not start: {}", why);
            return;
        }
        if (!sdk->IsRewardedLoaded()) sdk->LoadRewarded();
    });
}

} // namespace kestrel
