// The menu's pictures drawn from the game's data: every shop gun's model, each map's view (kept
// beside the profile by the map file's content) and a plate for a map without a scene; headless,
// the icons stay. The GL cases skip, with the reason, where there is no GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../platform/render/GlTestWindow.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MenuPictureMaking.h"
#include "frontend/MenuPictures.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/net/RoomService.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiService.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// The menu scene with a profile kept in `dir`, drawn by `renderer`.
struct Menu {
    std::unique_ptr<ProfileStore> profile;
    TestWorld tw{TestWorld::Options{3, true}};
    Display display;

    Menu(Renderer& renderer, const std::filesystem::path& dir) {
        profile = ProfileStore::Open({dir}).store;
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
        tw->AddService<RenderService>(renderer, display);
    }
    ~Menu() {
        if (auto* r = tw->GetService<RenderService>()) r->ReleaseRenderer();
    }
    ManagerMenu& Load() {
        auto loaded = tw.LoadScene(std::string("Menu"));
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        return *tw->FindObjectOfType<ManagerMenu>();
    }
    const UiPictures& pictures() { return tw->GetService<UiService>()->pictures(); }
};

std::filesystem::path CachedView(const std::filesystem::path& profileDir) {
    return profileDir / "pictures" / MapPictureCacheName(RepoDataDir() / "scenes/Food Court.json");
}

bool AllOneColour(const Image& img, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[0] != r || img.At(x, y)[1] != g || img.At(x, y)[2] != b) return false;
    return true;
}

} // namespace

TEST(MenuPictures, HeadlessThereIsNothingToDrawWithAndTheIconsStay) {
    TempDir dir;
    NullRenderer null;
    Menu m(null, dir.path());
    m.Load();
    m.tw.Step(2);
    EXPECT_FALSE(m.tw->FindObjectOfType<MenuPictures>()->MakePictures());
    EXPECT_EQ(m.pictures().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pictures"));
}

TEST(MenuPictures, EveryShopGunIsDrawnFromItsModelAndShownWhereItsIconWas) {
    GlTestWindow gl;
    if (!gl) GTEST_SKIP() << gl.why;
    TempDir dir;
    Menu m(*gl.renderer, dir.path());
    ManagerMenu& menu = m.Load();
    m.tw.Step(2);
    ASSERT_EQ(menu.guns.size(), 16u);
    for (const GunObject& gun : menu.guns) {
        SCOPED_TRACE(gun.GunImage);
        const UiPictures::Picture* p = m.pictures().Find(gun.GunImage);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->width, kGunPictureWidth);
    }
    // Each model fills its picture across or down (pistols are short and tall), on the light plate.
    for (const GunObject& gun : menu.guns) {
        SCOPED_TRACE(gun.GunImage);
        std::string error;
        RenderTargetHandle t = DrawGunPicture(*gl.renderer, RepoDataDir(), gun.GunImage, {}, error);
        ASSERT_TRUE(t.valid()) << error;
        Image img;
        ASSERT_TRUE(gl.renderer->ReadTarget(t, img));
        const uint8_t* plate = img.At(0, 0);
        int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (std::abs(img.At(x, y)[0] - plate[0]) + std::abs(img.At(x, y)[2] - plate[2]) > 12)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        // Framed by boxes round its parts, so a turned grip may leave a little more room than the margin.
        const bool across = x1 - x0 >= img.width * 85 / 100, down = y1 - y0 >= img.height * 85 / 100;
        EXPECT_TRUE(across || down) << x0 << ".." << x1 << " x " << y0 << ".." << y1;
        gl.renderer->DestroyRenderTarget(t);
    }

    // The shown gun's image is drawn from its picture, at the picture's shape.
    const UiPictures::Picture* shown = m.pictures().Find(menu.CurrentGunImage->sprite);
    ASSERT_NE(shown, nullptr);
    menu.OpenLoadout();
    m.tw.Step(1);
    const auto commands = PaintUi(m.tw.world());
    auto it = std::find_if(commands.begin(), commands.end(), [&](const UiDrawCommand& c) { return c.texture == shown->texture; });
    ASSERT_NE(it, commands.end());
    EXPECT_NEAR(it->rect.size.x / it->rect.size.y, float(kGunPictureWidth) / kGunPictureHeight, 0.01f);
}

TEST(MenuPictures, AMapsViewIsKeptBesideTheProfileByItsContentAndAMapWithoutASceneGetsAPlate) {
    GlTestWindow gl;
    if (!gl) GTEST_SKIP() << gl.why;
    TempDir dir;
    const std::filesystem::path cached = CachedView(dir.path());
    // A view of an earlier version of the map goes when the new one is kept.
    const std::filesystem::path older = dir.path() / "pictures" / "Food Court-0000000000000000-1-900x400.png";
    std::filesystem::create_directories(older.parent_path());
    std::ofstream(older) << "old";
    {
        Menu m(*gl.renderer, dir.path());
        ManagerMenu& menu = m.Load();
        menu.levelNames.push_back("Atlantis");
        menu.levelsprites.push_back("Maps/Atlantis");
        m.tw.Step(2);
        ASSERT_NE(m.pictures().Find("Maps/Food Court"), nullptr);
        const UiPictures::Picture* plate = m.pictures().Find("Maps/Atlantis");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->width, kMapPictureWidth);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "pictures" / "Atlantis.png"));
    }
    EXPECT_FALSE(std::filesystem::exists(older));
    Image view;
    ASSERT_TRUE(ReadPng(cached.string(), view)) << cached;
    EXPECT_EQ(view.width, kMapPictureWidth);
    EXPECT_EQ(view.height, kMapPictureHeight);
    // Seen from above by day: lit floors and walls fill the middle.
    EXPECT_GT(view.Average(view.width / 2 - 40, view.height / 2 - 40, view.width / 2 + 40, view.height / 2 + 40).a, 0.99f);

    // A cached view opens as it is, without drawing again; one that cannot be read is drawn again.
    struct Case {
        const char* name;
        bool readable;
    } cases[] = {{"a cached view", true}, {"a damaged cache file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readable) {
            Image magenta{kMapPictureWidth, kMapPictureHeight, {}};
            magenta.pixels.assign(size_t(magenta.width) * magenta.height * 4, 255);
            for (size_t i = 1; i < magenta.pixels.size(); i += 4) magenta.pixels[i] = 0;
            ASSERT_TRUE(WritePng(cached.string(), magenta));
        } else {
            std::ofstream(cached, std::ios::binary) << "not a picture";
        }
        Menu m(*gl.renderer, dir.path());
        m.Load();
        m.tw.Step(2);
        ASSERT_NE(m.pictures().Find("Maps/Food Court"), nullptr);
        Image after;
        ASSERT_TRUE(ReadPng(cached.string(), after));
        EXPECT_EQ(AllOneColour(after, 255, 0, 255), c.readable);
    }
}

TEST(MenuPictures, AComingSoonPlateNamesTheMapAndSaysSo) {
    Image plate = ComingSoonPlate("Subway", 450, 200);
    ASSERT_EQ(plate.width, 450);
    // White name above, orange "Coming soon" below, on the dark band across the middle.
    auto brightest = [&](int y0, int y1, int channel) {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < plate.width; ++x) best = std::max(best, int(plate.At(x, y)[channel]));
        return best;
    };
    EXPECT_GT(brightest(70, 100, 2), 200) << "white text has blue";
    EXPECT_LT(brightest(112, 130, 2), 120) << "orange text has little blue";
    EXPECT_GT(brightest(112, 130, 0), 200);
}

TEST(MenuPictures, AGunShownWithAnOwnedScopeIsDrawnWithItOnceAndItsPlainPictureStays) {
    GlTestWindow gl;
    if (!gl) GTEST_SKIP() << gl.why;
    TempDir dir;
    Menu m(*gl.renderer, dir.path());
    // The carbine with its red dot (menu position 1, scope id 2) bought and chosen.
    m.profile->SetText("GunsUnlocked", ",0,,12,");
    m.profile->SetText("ScopeUnlocked0", ",1");
    m.profile->SetInt("CurrentScope", 2);
    ManagerMenu& menu = m.Load();
    m.tw.Step(2);
    EXPECT_EQ(menu.CurrentGunImage->sprite, "Guns/Carbine#2");
    const UiPictures::Picture* scoped = m.pictures().Find("Guns/Carbine#2");
    const UiPictures::Picture* plain = m.pictures().Find("Guns/Carbine");
    ASSERT_NE(scoped, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(scoped->texture, plain->texture);
    // The red dot stands on the receiver where the iron sights were: the two pictures differ there.
    std::string error;
    Image with, without;
    RenderTargetHandle a = DrawGunPicture(*gl.renderer, RepoDataDir(), "Guns/Carbine", 2, error);
    RenderTargetHandle b = DrawGunPicture(*gl.renderer, RepoDataDir(), "Guns/Carbine", 0, error);
    ASSERT_TRUE(gl.renderer->ReadTarget(a, with) && gl.renderer->ReadTarget(b, without));
    EXPECT_NE(with.pixels, without.pixels);
    // The secondary slot takes no scope: its gun is shown plain.
    menu.ChooseSecondary();
    EXPECT_EQ(menu.CurrentGunImage->sprite, "Guns/Pistol");
}

