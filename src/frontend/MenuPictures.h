#pragma once
// Draws the menu's pictures from the game's own data once a run: each shop gun's greybox model and
// a view of each map of the map choice (or a "coming soon" plate for a map with no scene yet), and
// hands them to the UI under the sprite names the menu shows, where they take the icons' place. A gun
// shown with a scope the player owns is drawn with it, the first time it is shown.
// Map views are kept beside the profile, keyed by the map file's content, so the menu opens fast.
// Headless there is nothing to draw with, and the icons stay.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class ManagerMenu;
template <class T> class TypeInfo;

class MenuPictures final : public Component {
public:
    /// Keep map views on disk beside the profile.
    bool cacheOnDisk = true;

    /// The menu's pictures are drawn once, as it starts: a window's renderer is there by then.
    void Start() override;
    void Update() override;
    /// Draws every picture the UI does not have yet. False when there is no renderer that draws.
    bool MakePictures();

    static void Reflect(TypeInfo<MenuPictures>& t);

private:
    void DrawShownScope();
    Ref<ManagerMenu> menu_;
    bool made_ = false;
};

} // namespace kestrel
