#pragma once

namespace kestrel {

class TypeRegistry;

/// The helpers several features share: trigger-volume detectors, the pool and its one-shots, the
/// named-sound players, and the small heads-up and in-world interface helpers.
void RegisterCommonTypes(TypeRegistry& types);

} // namespace kestrel
