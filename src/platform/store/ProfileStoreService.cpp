#include "platform/store/ProfileStoreService.h"

#include "platform/store/ProfileStore.h"

namespace kestrel {

// Failures are logged by the store and the game carries on with the cache, so results are not needed.
void ProfileStoreService::OnFrameEnd(World&) { store_.EndFrame(); }
void ProfileStoreService::OnSceneLoaded(World&) { store_.Save(); }
void ProfileStoreService::OnQuit(World&) { store_.Save(); }

} // namespace kestrel
