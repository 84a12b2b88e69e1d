#pragma once
// How the menu's pictures are made from the game's data: a gun's greybox prefab drawn from its right
// side, a map's scene seen from high above its entrance with the ceilings off, and a plate for a map
// that has no scene yet. Each needs a renderer that draws (the null one makes nothing); the menu
// component decides when, and keeps what they make.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render/Handles.h"
#include "platform/render/Image.h"

namespace kestrel {

class Renderer;

/// Pixel sizes, at the 1080-line layout the menu is written for.
inline constexpr int kGunPictureWidth = 480, kGunPictureHeight = 204;
inline constexpr int kMapPictureWidth = 900, kMapPictureHeight = 400;

/// The prefab `resourcePath` ("Guns/Carbine") of `dataRoot` drawn into a new render target, with the
/// inactive sight whose id is `sightId` shown (empty: as the prefab is). Empty with `error` set when
/// the prefab cannot be read or draws nothing.
RenderTargetHandle DrawGunPicture(Renderer& renderer, const std::filesystem::path& dataRoot,
                                  const std::string& resourcePath, const std::string& sightId, std::string& error);

/// The map scene file `sceneFile` seen from above by day, read back as pixels. False with `error`
/// (naming the file and the JSON pointer) when the scene cannot be read or draws nothing.
bool DrawMapPicture(Renderer& renderer, const std::filesystem::path& dataRoot, const std::filesystem::path& sceneFile,
                    Image& out, std::string& error);

/// The name of the cached picture of `sceneFile`: its name and a hash of its bytes, so an edited map
/// draws again and an unchanged one opens from the cache. Empty when the file cannot be read.
std::string MapPictureCacheName(const std::filesystem::path& sceneFile);

/// A plate naming a map that has no scene yet, "Coming soon".
Image ComingSoonPlate(const std::string& mapName, int width = kMapPictureWidth, int height = kMapPictureHeight);

} // namespace kestrel
