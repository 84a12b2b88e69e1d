/*
 * Registers the advert card together with the privacy and local-backend settings records that
 * configure adverts.
 */
#include "platform/ads/AdsTypes.h"

#include "platform/ads/AdvertCard.h"
#include "platform/ads/LocalAdvertising.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel::ads {

void RegisterAdsTypes(TypeRegistry& types) {
    types.Register<PrivacyOptions>();
    types.Register<LocalAdsSettings>();
    types.Register<AdvertCard>();
}

} // namespace kestrel::ads
