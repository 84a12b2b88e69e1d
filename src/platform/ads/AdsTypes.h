#pragma once

namespace kestrel {
class TypeRegistry;
namespace ads {
/// The advert card and the settings records the build's data names.
void RegisterAdsTypes(TypeRegistry& types);
} // namespace ads
} // namespace kestrel
