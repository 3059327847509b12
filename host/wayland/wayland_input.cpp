// The seat, for the screensaver: any key pressed on its keyboard, a button, a wheel, a touch, or
// the pointer moved beyond a few pixels (input_rules.h) ends it. The pointer is hidden over its
// surfaces. The wallpaper binds no seat: it never takes input.
#include "host/wayland/input_rules.h"
#include "host/wayland/wayland_host.h"

#include <unistd.h>

#include <algorithm>

namespace {

wl_keyboard* keyboard = nullptr;
wl_pointer* pointer = nullptr;
wl_touch* touch = nullptr;
ScreensaverInput pointerRule;

void end() {
    waylandHost().endRequested = true;
}

// --- The keyboard: no keymap is needed, since every key ends it. ---

void onKeymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) {
    close(fd);
}
// The keys held as the focus came (the one that started the screensaver) do not end it.
void onKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void onKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void onKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        end();
    }
}
void onModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void onRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener = {onKeymap, onKeyboardEnter, onKeyboardLeave,
                                               onKey,    onModifiers,     onRepeatInfo};

// --- The pointer ---

void onPointerEnter(void*, wl_pointer* which, std::uint32_t serial, wl_surface*, wl_fixed_t x,
                    wl_fixed_t y) {
    // No cursor over the screensaver.
    wl_pointer_set_cursor(which, serial, nullptr, 0, 0);
    pointerRule.pointerEntered(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void onPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    pointerRule.pointerLeft();
}
void onMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (pointerRule.pointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y))) {
        end();
    }
}
void onButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
              std::uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        end();
    }
}
void onAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    end();
}
void onFrame(void*, wl_pointer*) {}
void onAxisSource(void*, wl_pointer*, std::uint32_t) {}
void onAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void onAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void onAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener pointerListener = {
    onPointerEnter, onPointerLeave, onMotion,   onButton,       onAxis,
    onFrame,        onAxisSource,   onAxisStop, onAxisDiscrete, onAxisValue120};

// --- Touch: any finger down ends it. ---

void onTouchDown(void*, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t,
                 wl_fixed_t, wl_fixed_t) {
    end();
}
void onTouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
void onTouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void onTouchFrame(void*, wl_touch*) {}
void onTouchCancel(void*, wl_touch*) {}
void onTouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void onTouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

const wl_touch_listener touchListener = {onTouchDown,       onTouchUp,     onTouchMotion,
                                         onTouchFrame,      onTouchCancel, onTouchShape,
                                         onTouchOrientation};

void releaseDevice(wl_keyboard** device) {
    if (*device != nullptr) {
        wl_keyboard_destroy(*device);
        *device = nullptr;
    }
}
void releaseDevice(wl_pointer** device) {
    if (*device != nullptr) {
        wl_pointer_destroy(*device);
        *device = nullptr;
    }
}
void releaseDevice(wl_touch** device) {
    if (*device != nullptr) {
        wl_touch_destroy(*device);
        *device = nullptr;
    }
}

// The seat's devices as they come and go (a keyboard plugged in, a tablet's touch screen).
void onCapabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
    } else if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0) {
        releaseDevice(&keyboard);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointerListener, nullptr);
    } else if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0) {
        releaseDevice(&pointer);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0 && touch == nullptr) {
        touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(touch, &touchListener, nullptr);
    } else if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) == 0) {
        releaseDevice(&touch);
    }
}
void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {onCapabilities, onSeatName};

} // namespace

void bindSeat(std::uint32_t globalName, std::uint32_t version) {
    WaylandHost& host = waylandHost();
    // One seat is enough to be woken by: the first the compositor names.
    if (host.options.role != SurfaceRole::Screensaver || host.seat != nullptr) {
        return;
    }
    host.seat = static_cast<wl_seat*>(
        wl_registry_bind(host.registry, globalName, &wl_seat_interface, std::min(version, 5U)));
    host.seatName = globalName;
    wl_seat_add_listener(host.seat, &seatListener, nullptr);
}

void releaseSeat() {
    releaseDevice(&keyboard);
    releaseDevice(&pointer);
    releaseDevice(&touch);
    WaylandHost& host = waylandHost();
    if (host.seat != nullptr) {
        wl_seat_destroy(host.seat);
        host.seat = nullptr;
        host.seatName = 0;
    }
}
