#include "platform/store/ProfileStoreService.h"

#include "platform/store/ProfileStore.h"

namespace kestrel {

// Failures are logged by the store and the game carries on with the cache, so results are not needed.
void ProfileStoreService::OnFrameEnd(World&) { store_.EndFrame(); }
// A scene load's checkpoint syncs the file: the writer thread does it, the frame does not wait.
void ProfileStoreService::OnSceneLoaded(World&) { store_.RequestSavePoint(); }
// Quitting waits for the disk: nothing the player saw may be lost with the process.
void ProfileStoreService::OnQuit(World&) { store_.Save(); }

} // namespace kestrel
