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
/// sight of scope id `scopeId` (the profile's "CurrentScope": 0 iron sights, 1 magnified, 2 red dot,
/// 3 holographic) in place of the iron sights, as the gun's controller names them. Empty with `error`
/// set when the prefab cannot be read or draws nothing.
RenderTargetHandle DrawGunPicture(Renderer& renderer, const std::filesystem::path& dataRoot,
                                  const std::string& resourcePath, int scopeId, std::string& error);

/// The sprite name of a gun's picture with a scope on it ("Guns/Carbine#2"), and back: false when
/// `sprite` names no scope.
std::string GunPictureName(const std::string& gunImage, int scopeId);
bool ParseGunPictureName(const std::string& sprite, std::string& gunImage, int& scopeId);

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
