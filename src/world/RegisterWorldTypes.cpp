/*
 * Adds component classes to the type registry the caller passes in, one call per class and in the
 * order written. It keeps no state of its own and needs no world, so it can run before any scene
 * is loaded.
 */
#include "world/RegisterWorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BreakableWall.h"
#include "world/BlobSha.h"
#include "world/Curtain.h"
#include "world/Door.h"
#include "world/FanRotation.h"
#include "world/FurnitureToggles.h"
#include "world/MeshCombineTag.h"
#include "world/MobileShadowBaker.h"
#include "world/Props.h"
#include "world/PropsDisabler.h"

namespace kestrel {

void RegisterWorldTypes(TypeRegistry& types) {
    types.Register<BreakableWall>();
    types.Register<Props>();
    types.Register<PropsDisabler>();
    types.Register<MeshCombineTag>();
    types.Register<BlobSha>();
    // Furniture.
    types.Register<TableFlipL>();
    types.Register<TableFlipR>();
    types.Register<FlipOpenClose>();
    types.Register<FlipOvenOpenClose>();
    types.Register<FlipPZOpenClose>();
    types.Register<BlindOpenClose>();
    types.Register<FlipBox>();
    types.Register<openclosesecuritybox>();
    types.Register<openclosesejail>();
    types.Register<opencloseslide>();
    types.Register<ShowerCurtainOC>();
    types.Register<ClosetopencloseDoor>();
    types.Register<OvenFlip>();
    types.Register<BRGlassDoor>();
    // Not a repeat of opencloseslide above: the two names differ only in the case of one letter
    // and are separate classes, so both calls are needed and neither name may be respelled.
    types.Register<opencloseSlide>();
    types.Register<opencloseWindowApt>();
    types.Register<Drawer_Pull_Zopp>();
    types.Register<opencloseCurtain>();
    types.Register<openclosedouble>();
    types.Register<StretcherOpenClose>();
    types.Register<Curtain>();
    types.Register<FanRotation>();
    types.Register<Door>();
    // Baked sun shadows.
    types.Register<MobileShadowBaker>();
}

} // namespace kestrel
