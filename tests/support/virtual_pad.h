#pragma once
// A gamepad without hardware: SDL's virtual joystick, attached as a game
// controller so that SDL gives it a mapping and announces it like a pad
// plugged in. Its buttons and axes are numbered as SDL's game-controller
// buttons and axes. What is set here reaches the game at its next query,
// which pumps SDL's events, as a real pad's state would.
#include <SDL.h>
#include <gtest/gtest.h>

namespace harness {

class virtual_pad {
  public:
    virtual_pad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return;
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index)) << "SDL gave the virtual pad no mapping";
        // The triggers rest at the bottom of their range.
        trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    }
    ~virtual_pad() { unplug(); }
    virtual_pad(const virtual_pad&) = delete;
    virtual_pad& operator=(const virtual_pad&) = delete;

    void press(SDL_GameControllerButton b) { set(b, true); }
    void release(SDL_GameControllerButton b) { set(b, false); }
    void set(SDL_GameControllerButton b, bool down) {
        if (joystick_)
            SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // A stick's axis at a fraction of its travel, -1 to 1.
    void stick(SDL_GameControllerAxis a, double at) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, to_axis(at));
    }
    // A trigger pulled a fraction of its way, 0 to 1. SDL maps the virtual
    // axis's whole range onto the trigger's 0 to 32767.
    void trigger(SDL_GameControllerAxis a, double at) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, to_axis(at * 2 - 1));
    }
    void unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
    }

  private:
    static Sint16 to_axis(double at) {
        const double v = at * 32767.0;
        return static_cast<Sint16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace harness
