#pragma once
// Shows one rewarded advert through the world's advertising SDK and says what came of it through
// events bound in the scene: the menu's offers pay from `OnAdReceivedReward`, the mission report
// doubles its earnings from it. A show the SDK cannot make (nothing loaded, a failed show) raises
// `OnAdFailed`, so the player hears why nothing happened and may try again.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiCall.h"

namespace kestrel {

template <class T> class TypeInfo;
namespace ads {
class AdvertisingPlatform;
}

class UiText;

class RewardedAd final : public Component {
public:
    /// Empty: the SDK's default placement.
    std::string placementID;
    std::vector<UiCall> OnAdReceivedReward;
    std::vector<UiCall> OnAdFailed;
    /// Where a failure is also told, when set (the report's offer button says it on its label).
    Ref<UiText> failedText;
    std::string failedMessage = "Ad Unavailable, try again";

    static void Reflect(TypeInfo<RewardedAd>& t);

    /// Shows the loaded advert; without one, asks for one and reports the failure.
    void ShowAd();
    /// Asks the SDK for an advert, to have one ready.
    void LoadAd();

private:
    ads::AdvertisingPlatform* Platform() const;
    void Failed(const std::string& why);
};

} // namespace kestrel
