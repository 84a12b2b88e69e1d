#pragma once
// Every kind of toggled furniture, each a class of its own so that maps name it; all share
// FurnitureToggle and differ in the name of their state machine field, their states, log lines and
// reach (the drawer must be pulled from nearer). Some kinds log the opposite of what they do (a box
// "Closing" as it opens): the lines are kept as maps and logs have always had them.
#include "world/FurnitureToggle.h"

namespace kestrel {

class TableFlipL final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<TableFlipL>& t);
};

class TableFlipR final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<TableFlipR>& t);
};

class FlipOpenClose final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<FlipOpenClose>& t);
};

class FlipOvenOpenClose final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<FlipOvenOpenClose>& t);
};

class FlipPZOpenClose final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<FlipPZOpenClose>& t);
};

class BlindOpenClose final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<BlindOpenClose>& t);
};

class FlipBox final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<FlipBox>& t);
};

class openclosesecuritybox final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<openclosesecuritybox>& t);
};

class openclosesejail final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<openclosesejail>& t);
};

class opencloseslide final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<opencloseslide>& t);
};

class ShowerCurtainOC final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<ShowerCurtainOC>& t);
};

class ClosetopencloseDoor final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<ClosetopencloseDoor>& t);
};

class OvenFlip final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<OvenFlip>& t);
};

class BRGlassDoor final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<BRGlassDoor>& t);
};

class opencloseSlide final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<opencloseSlide>& t);
};

class opencloseWindowApt final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<opencloseWindowApt>& t);
};

class Drawer_Pull_Zopp final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<Drawer_Pull_Zopp>& t);
};

class opencloseCurtain final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<opencloseCurtain>& t);
};

class openclosedouble final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<openclosedouble>& t);
};

class StretcherOpenClose final : public FurnitureToggle {
public:
    const ToggleKind& Kind() const override;
    static void Reflect(TypeInfo<StretcherOpenClose>& t);
};

} // namespace kestrel
