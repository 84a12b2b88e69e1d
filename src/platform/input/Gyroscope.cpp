/*
 * Reads a rotation rate from a built-in SDL sensor or a borrowed game controller, the built-in one
 * winning when both are there. Open and UseController supply the source, SetEnabled decides
 * whether Update reads it, and a failed read gives zero instead of the last rate. The controller's
 * owner must hand over null before closing it, because the pointer is kept and used here.
 */
#include "platform/input/Gyroscope.h"

#include <SDL.h>

namespace kestrel {

Gyroscope::~Gyroscope() { Close(); }

bool Gyroscope::Open() {
    if (!subsystem_) {
        // No sensor subsystem on this platform is the same as no sensor: not worth a message.
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return available();
        subsystem_ = true;
    }
    // A repeated Open keeps the sensor it has. A gyro that fails to open leaves null, and the loop
    // tries the next one.
    if (!sensor_) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_GYRO) continue;
            sensor_ = SDL_SensorOpen(i);
            if (sensor_) break;
        }
    }
    return available();
}

void Gyroscope::UseController(void* sdlGameController) {
    auto* gc = static_cast<SDL_GameController*>(sdlGameController);
    // A controller without a gyro counts as null, so it also displaces the one before it.
    if (gc && !SDL_GameControllerHasSensor(gc, SDL_SENSOR_GYRO)) gc = nullptr;
    if (controller_ && controller_ != gc)
        SDL_GameControllerSetSensorEnabled(static_cast<SDL_GameController*>(controller_), SDL_SENSOR_GYRO, SDL_FALSE);
    controller_ = gc;
    if (gc && enabled_) SDL_GameControllerSetSensorEnabled(gc, SDL_SENSOR_GYRO, SDL_TRUE);
    // Losing the last source switches reading off; a controller that arrives later needs a new
    // SetEnabled.
    if (!available()) enabled_ = false;
}

bool Gyroscope::SetEnabled(bool on) {
    enabled_ = on && available();
    if (!sensor_ && controller_)
        SDL_GameControllerSetSensorEnabled(static_cast<SDL_GameController*>(controller_), SDL_SENSOR_GYRO,
                                           enabled_ ? SDL_TRUE : SDL_FALSE);
    if (!enabled_) rate_ = {};
    return enabled_;
}

void Gyroscope::Update() {
    if (!enabled_) return;
    float d[3] = {0, 0, 0};
    int rc = -1;
    if (sensor_) rc = SDL_SensorGetData(static_cast<SDL_Sensor*>(sensor_), d, 3);
    else if (controller_)
        rc = SDL_GameControllerGetSensorData(static_cast<SDL_GameController*>(controller_), SDL_SENSOR_GYRO, d, 3);
    rate_ = rc == 0 ? Vec3{d[0], d[1], d[2]} : Vec3{};
}

void Gyroscope::Close() {
    SetEnabled(false);
    if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
    sensor_ = nullptr;
    controller_ = nullptr;
    // SDL counts subsystem starts, so this quits only the one that Open made.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    subsystem_ = false;
}

} // namespace kestrel
