#pragma once
// What a trigger volume asks of a hostile it holds: is it dead? The hostiles' health (in ai/) answers;
// the detectors, shared by every feature, sit below the hostiles and only know this face.
namespace kestrel {

class Mortal {
public:
    virtual bool IsDead() const = 0;

protected:
    ~Mortal() = default;
};

} // namespace kestrel
