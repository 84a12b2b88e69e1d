/*
 * Describes each kind of toggled furniture by data alone: two animator states, two log lines, a
 * reach and whether it logs its name. The base class asks Kind() for that record when it measures
 * the distance, plays a state or writes a line, so no kind has behaviour of its own. Each Reflect
 * goes through Declare, which binds the same base members and varies only the data name of the
 * animator field. State names have to match the animator the map assigns, and field names the
 * map's data.
 */
#include "world/FurnitureToggles.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace kestrel {

// Binds the base members into the reflected type of one kind, so every kind offers the same three
// calls by name. The template body sits in this source file, so a Reflect that uses it belongs
// here too: called from another file it would compile against the header's declaration but fail to
// link.
template <class T> void FurnitureToggle::Declare(TypeInfo<T>& t, const char* stateMachineField) {
    t.field(stateMachineField, &FurnitureToggle::anim);
    t.field("open_", &FurnitureToggle::open_);
    t.field("Player_", &FurnitureToggle::Player_);
    t.field("findLocalPlayer", &FurnitureToggle::findLocalPlayer).doc("take the local operator as Player_");
    t.invokable("Opening", &FurnitureToggle::Opening);
    t.invokable("Closing", &FurnitureToggle::Closing);
    t.invokable("Toggle", &FurnitureToggle::Toggle);
}

const ToggleKind& TableFlipL::Kind() const {
    // Built on the first call and shared by all instances, as Update may ask for it every frame.
    // The order is open state, open log, close state, close log, reach; the four texts have one
    // type, so a swapped pair still compiles.
    static const ToggleKind kind{"Lup", "you are opening the door", "Ldown", "you are closing the door", 15.0f};
    return kind;
}
void TableFlipL::Reflect(TypeInfo<TableFlipL>& t) { Declare(t, "FlipL"); }

const ToggleKind& TableFlipR::Kind() const {
    static const ToggleKind kind{"Rup", "you are opening the door", "Rdown", "you are closing the door", 15.0f};
    return kind;
}
void TableFlipR::Reflect(TypeInfo<TableFlipR>& t) { Declare(t, "FlipR"); }

const ToggleKind& FlipOpenClose::Kind() const {
    static const ToggleKind kind{"FlipOpen", "you are flipping open", "FlipClose", "you are flipping close", 15.0f};
    return kind;
}
void FlipOpenClose::Reflect(TypeInfo<FlipOpenClose>& t) { Declare(t, "Flip"); }

const ToggleKind& FlipOvenOpenClose::Kind() const {
    static const ToggleKind kind{"FlipOpenOven", "you are flipping open", "FlipCloseOven", "you are flipping close", 15.0f};
    return kind;
}
void FlipOvenOpenClose::Reflect(TypeInfo<FlipOvenOpenClose>& t) { Declare(t, "FlipOven"); }

const ToggleKind& FlipPZOpenClose::Kind() const {
    static const ToggleKind kind{"FlipOpenPZ", "you are flipping open", "FlipClosePZ", "you are flipping close", 15.0f};
    return kind;
}
void FlipPZOpenClose::Reflect(TypeInfo<FlipPZOpenClose>& t) { Declare(t, "FlipPZ"); }

const ToggleKind& BlindOpenClose::Kind() const {
    static const ToggleKind kind{"BlindOpen", "you are Opening the blinds", "BlindClose", "you are Closing the blinds", 15.0f};
    return kind;
}
void BlindOpenClose::Reflect(TypeInfo<BlindOpenClose>& t) { Declare(t, "Blinds"); }

const ToggleKind& FlipBox::Kind() const {
    // The states carry the same names as those of FlipOpenClose, but play on this object's own
    // animator.
    static const ToggleKind kind{"FlipOpen", "you are Closing", "FlipClose", "you are Opening", 15.0f};
    return kind;
}
void FlipBox::Reflect(TypeInfo<FlipBox>& t) { Declare(t, "FlipOpenClose_"); }

const ToggleKind& openclosesecuritybox::Kind() const {
    static const ToggleKind kind{"Opening", "you are opening the door", "Closing", "you are closing the door", 15.0f};
    return kind;
}
void openclosesecuritybox::Reflect(TypeInfo<openclosesecuritybox>& t) { Declare(t, "openandcloseSB"); }

const ToggleKind& openclosesejail::Kind() const {
    static const ToggleKind kind{"Openingjail", "you are opening the door", "Closingjail", "you are closing the door", 15.0f};
    return kind;
}
void openclosesejail::Reflect(TypeInfo<openclosesejail>& t) { Declare(t, "openandclosejail"); }

// Differs from opencloseSlide below only in the case of one letter, but is a separate type with
// its own states and field name.
const ToggleKind& opencloseslide::Kind() const {
    static const ToggleKind kind{"OpeningS", "you are opening the door", "ClosingS", "you are closing the door", 15.0f};
    return kind;
}
void opencloseslide::Reflect(TypeInfo<opencloseslide>& t) { Declare(t, "openandcloseslide"); }

const ToggleKind& ShowerCurtainOC::Kind() const {
    // Awake leaves open_ false, so the first press plays SCC and logs "you are Closing"; the
    // second plays SCO.
    static const ToggleKind kind{"SCC", "you are Closing", "SCO", "you are Opening", 15.0f};
    return kind;
}
void ShowerCurtainOC::Reflect(TypeInfo<ShowerCurtainOC>& t) { Declare(t, "ShowerCurtain"); }

const ToggleKind& ClosetopencloseDoor::Kind() const {
    static const ToggleKind kind{"ClosetOpening", "you are opening the door", "ClosetClosing", "you are closing the door", 15.0f};
    return kind;
}
void ClosetopencloseDoor::Reflect(TypeInfo<ClosetopencloseDoor>& t) { Declare(t, "Closetopenandclose"); }

const ToggleKind& OvenFlip::Kind() const {
    static const ToggleKind kind{"OpenOven", "you are opening the Window", "ClosingOven", "you are closing the Window", 15.0f};
    return kind;
}
void OvenFlip::Reflect(TypeInfo<OvenFlip>& t) { Declare(t, "openandcloseoven"); }

const ToggleKind& BRGlassDoor::Kind() const {
    static const ToggleKind kind{"BRGlassDoorOpen", "you are opening", "BRGlassDoorClose", "you are closing", 15.0f};
    return kind;
}
void BRGlassDoor::Reflect(TypeInfo<BRGlassDoor>& t) { Declare(t, "openandclose"); }

const ToggleKind& opencloseSlide::Kind() const {
    static const ToggleKind kind{"OpeningSlide", "you are opening the Window", "ClosingSlide", "you are closing the Window", 15.0f};
    return kind;
}
void opencloseSlide::Reflect(TypeInfo<opencloseSlide>& t) { Declare(t, "openandclosewindow"); }

const ToggleKind& opencloseWindowApt::Kind() const {
    static const ToggleKind kind{"Openingwindow", "you are opening the Window", "Closingwindow", "you are closing the Window", 15.0f};
    return kind;
}
// Sharing a field name with opencloseSlide causes no clash, since each type registers into its own
// TypeInfo.
void opencloseWindowApt::Reflect(TypeInfo<opencloseWindowApt>& t) { Declare(t, "openandclosewindow"); }

const ToggleKind& Drawer_Pull_Zopp::Kind() const {
    // The distance test is strict: at 9.9 m a press counts, at 10 m it does not. The final true
    // makes the pointer ray run within reach without waiting for a press, because the name is
    // logged while the pointer merely rests on the drawer.
    static const ToggleKind kind{"openpullopp", "you are opening the door", "closepushopp", "you are closing the door", 10.0f, true};
    return kind;
}
void Drawer_Pull_Zopp::Reflect(TypeInfo<Drawer_Pull_Zopp>& t) { Declare(t, "pull"); }

const ToggleKind& opencloseCurtain::Kind() const {
    static const ToggleKind kind{"H_Curtain_Open", "you are opening the door", "H_Curtain_Close", "you are closing the door", 15.0f};
    return kind;
}
void opencloseCurtain::Reflect(TypeInfo<opencloseCurtain>& t) { Declare(t, "openandclose"); }

const ToggleKind& openclosedouble::Kind() const {
    static const ToggleKind kind{"ddopen", "you are opening the door", "ddclose", "you are closing the door", 15.0f};
    return kind;
}
void openclosedouble::Reflect(TypeInfo<openclosedouble>& t) { Declare(t, "openandclose"); }

const ToggleKind& StretcherOpenClose::Kind() const {
    // Open means dropped here, and open_ turns true as stretcherdrop starts, not when it ends.
    static const ToggleKind kind{"stretcherdrop", "you dropping it", "stretcherlift", "you are lifting it", 15.0f};
    return kind;
}
void StretcherOpenClose::Reflect(TypeInfo<StretcherOpenClose>& t) { Declare(t, "Stretcher_collapse"); }

} // namespace kestrel
