/*
 * Fills the UI's picture table, keyed by sprite name, with images drawn from the game's data.
 * Start makes one pass over the menu's guns and levels, and its result decides whether Update then
 * watches the shown gun's sprite for a scoped name the table lacks. Gun pictures stay on the GPU
 * as render targets, while map views are read back as pixels so they can be stored as PNG and
 * uploaded. Both paths look in the table before drawing, so a name already set is not drawn again.
 */
#include "frontend/MenuPictures.h"

#include <system_error>

#include "frontend/ManagerMenu.h"
#include "frontend/MenuPictureMaking.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"

namespace kestrel {
namespace {

// The texture is left alive on return, because the picture refers to it by its native handle.
UiPictures::Picture UploadPicture(Renderer& renderer, const Image& image, const std::string& name) {
    TextureDesc desc;
    desc.width = image.width;
    desc.height = image.height;
    desc.repeat = false;
    desc.mipmaps = true; // shown smaller than drawn on a small window
    desc.name = name;
    TextureHandle texture = renderer.CreateTexture(desc, image.pixels);
    return {renderer.NativeTexture(texture), image.width, image.height};
}

// An empty path means there is nowhere to keep views, and MakePictures then draws them without
// storing. A profile at "saves/p.json" gives "saves/pictures".
std::filesystem::path CacheFolder(World& world) {
    auto* profile = world.GetService<ProfileStoreService>();
    if (!profile || profile->store().FilePath().empty()) return {};
    return profile->store().FilePath().parent_path() / "pictures";
}

/// Views of earlier versions of a map: each edit of the file would otherwise leave one behind.
void ForgetOlderViews(const std::filesystem::path& cache, const std::string& stem, const std::string& keep) {
    // Given an error code, opening a folder that cannot be read yields an empty walk instead of an
    // exception.
    std::error_code ec;
    const std::string prefix = stem + "-";
    for (const auto& entry : std::filesystem::directory_iterator(cache, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != keep && name.rfind(prefix, 0) == 0 && entry.path().extension() == ".png")
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

void MenuPictures::Reflect(TypeInfo<MenuPictures>& t) {
    t.field("cacheOnDisk", &MenuPictures::cacheOnDisk).doc("keep map views beside the profile");
    t.invokable("MakePictures", &MenuPictures::MakePictures);
}

void MenuPictures::Start() { made_ = MakePictures(); }

void MenuPictures::Update() {
    // Headless there is nothing to draw with, and nothing to look at each frame either.
    if (made_) DrawShownScope();
}

void MenuPictures::DrawShownScope() {
    // The loadout shows a gun with its scope on by a name of its own; each is drawn the first time.
    ManagerMenu* menu = menu_.get();
    UiImage* image = menu ? menu->CurrentGunImage.get() : nullptr;
    auto* ui = world().GetService<UiService>();
    auto* render = world().GetService<RenderService>();
    std::string gun;
    int scope = 0;
    // A plain gun name has no "#" part and ends here; "Guns/Carbine#2" gives gun "Guns/Carbine"
    // and scope 2. Once a picture is set below, Find succeeds and later frames return at this
    // line.
    if (!image || !ui || !render || ui->pictures().Find(image->sprite) || !ParseGunPictureName(image->sprite, gun, scope)) return;
    Renderer& renderer = render->renderer();
    std::string error;
    RenderTargetHandle target = DrawGunPicture(renderer, world().resources().root(), gun, scope, error);
    if (!target.valid()) {
        log::Warning("menu: no picture of {} with scope {}: {}", gun, scope, error);
        // The plain gun's picture stands in, so this is not tried every frame.
        if (const UiPictures::Picture* plain = ui->pictures().Find(gun)) ui->pictures().Set(image->sprite, *plain);
        return;
    }
    // The target is not destroyed: its colour texture is the picture the UI shows.
    ui->pictures().Set(image->sprite, {renderer.NativeTexture(renderer.RenderTargetColor(target)), kGunPictureWidth, kGunPictureHeight});
}

// Can be called again: names already in the table are skipped, so a later call retries just the
// guns that failed.
bool MenuPictures::MakePictures() {
    auto* render = world().GetService<RenderService>();
    auto* ui = world().GetService<UiService>();
    if (!menu_.get()) menu_ = world().FindObjectOfType<ManagerMenu>();
    ManagerMenu* menu = menu_.get();
    if (!render || render->renderer().IsNull() || !ui || !menu) return false;
    Renderer& renderer = render->renderer();
    UiPictures& pictures = ui->pictures();
    const std::filesystem::path& data = world().resources().root();

    for (const GunObject& gun : menu->guns) {
        // GunImage is both the sprite name and the prefab's path under resources, so guns that
        // share one are drawn once.
        if (gun.GunImage.empty() || pictures.Find(gun.GunImage)) continue;
        std::string error;
        RenderTargetHandle target = DrawGunPicture(renderer, data, gun.GunImage, 0, error);
        if (!target.valid()) {
            log::Warning("menu: no picture of {}: {}", gun.Gun_Name, error);
            // One prefab that fails does not stop the others.
            continue;
        }
        pictures.Set(gun.GunImage, {renderer.NativeTexture(renderer.RenderTargetColor(target)), kGunPictureWidth, kGunPictureHeight});
    }

    const std::filesystem::path cache = cacheOnDisk ? CacheFolder(world()) : std::filesystem::path();
    // Sprites and names are paired by index, so entries past the end of the shorter list get no
    // picture.
    for (size_t i = 0; i < menu->levelsprites.size() && i < menu->levelNames.size(); ++i) {
        const std::string& sprite = menu->levelsprites[i];
        const std::string& name = menu->levelNames[i];
        if (sprite.empty() || pictures.Find(sprite)) continue;
        const std::filesystem::path file = data / "scenes" / (name + ".json");
        std::error_code ec;
        Image image;
        if (!std::filesystem::is_regular_file(file, ec)) {
            image = ComingSoonPlate(name);
        } else {
            const std::string cacheName = MapPictureCacheName(file);
            // The cache name carries a hash of the map's bytes, so a file found under it belongs
            // to the map as it is now. An empty path here turns off both reading and writing.
            const std::filesystem::path cached = cache.empty() || cacheName.empty() ? std::filesystem::path() : cache / cacheName;
            // A cached file that cannot be read counts as absent: the view is drawn again and
            // written over it.
            if (cached.empty() || !ReadPng(cached.string(), image)) {
                std::string error;
                if (!DrawMapPicture(renderer, data, file, image, error)) {
                    log::Warning("menu: no view of {}: {}", name, error);
                    // This plate is not written to the cache, so the next run tries to draw the
                    // map again.
                    image = ComingSoonPlate(name);
                } else if (!cached.empty()) {
                    std::filesystem::create_directories(cache, ec);
                    // Older views go only after the new one is on disk. If writing fails, the
                    // image in memory is still shown.
                    if (!WritePng(cached.string(), image, &error)) log::Warning("menu: cannot keep the view of {}: {}", name, error);
                    else ForgetOlderViews(cache, file.stem().string(), cacheName);
                }
            }
        }
        pictures.Set(sprite, UploadPicture(renderer, image, "map-" + name));
    }
    // True even when single pictures failed, since it reports that drawing is possible, which is
    // what Update needs to know.
    return true;
}

} // namespace kestrel
