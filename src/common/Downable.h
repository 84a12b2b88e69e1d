#pragma once
// What the mission asks of a player's avatar when someone goes down: is this player down too? The
// avatar (`PlayerGFX`, in player/) answers on every peer; the mission fails once every avatar does.
namespace kestrel {

class Downable {
public:
    virtual bool IsDown() const = 0;

protected:
    ~Downable() = default;
};

} // namespace kestrel
