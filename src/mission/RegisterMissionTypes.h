#pragma once

namespace kestrel {

class TypeRegistry;

/// The level holder, the networked level objects, intel bags, the out-of-bounds volume, the
/// connection status, the back key, and the stand-ins of the mission controller, the operator and
/// the daily-mission tracker that they use until those land.
void RegisterMissionTypes(TypeRegistry& types);

} // namespace kestrel
