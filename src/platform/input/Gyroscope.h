#pragma once
#include "platform/math/Vec3.h"

namespace kestrel {

/// The device's rotation-rate sensor, for aiming by tilting a phone or a controller that has one.
/// On hardware without one it simply reports unavailable: enabling does nothing and the rate is zero.
class Gyroscope {
public:
    Gyroscope() = default;
    ~Gyroscope();
    Gyroscope(const Gyroscope&) = delete;
    Gyroscope& operator=(const Gyroscope&) = delete;

    /// Looks for a gyro sensor (built in, or on an open game controller handed to UseController).
    /// True when one was found.
    bool Open();
    /// Uses a game controller's gyro (an SDL_GameController*) when the device has none built in;
    /// null forgets the controller.
    void UseController(void* sdlGameController);
    bool available() const { return sensor_ != nullptr || controller_ != nullptr; }

    /// Turns reading on or off; returns whether it is now on (always false when unavailable).
    bool SetEnabled(bool on);
    bool enabled() const { return enabled_; }

    /// Reads the sensor; call once a frame.
    void Update();
    /// Radians per second about the device's x (pitch), y (yaw) and z (roll) axes; zero when off.
    Vec3 rotationRate() const { return enabled_ ? rate_ * scale : Vec3{}; }
    /// The player's factor on the rate.
    float scale = 1.0f;

    void Close();

private:
    void* sensor_ = nullptr;     ///< SDL_Sensor*
    void* controller_ = nullptr; ///< SDL_GameController*, not owned
    bool subsystem_ = false;
    bool enabled_ = false;
    Vec3 rate_;
};

} // namespace kestrel
