#pragma once

namespace kestrel {

class TypeRegistry;

/// The menu scene's components and the daily-mission tracker that survives scene loads.
void RegisterFrontendTypes(TypeRegistry& types);

} // namespace kestrel
