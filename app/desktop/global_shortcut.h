// The global shortcut: Ctrl+F5 grabbed on the X root window, so it fires whichever window has the
// keyboard focus.
#pragma once

#include <functional>
#include <memory>

#include "app/shell/app_error.h"

namespace tv {

struct Shortcut {
    unsigned keysym = 0;     // X keysym of the key
    unsigned modifiers = 0;  // X modifier mask (ShiftMask, ControlMask, Mod1Mask, Mod4Mask)

    bool operator==(const Shortcut&) const = default;
};

// Ctrl+F5: the F5 key with the Control modifier and no other.
Shortcut bridge_toggle_shortcut();

enum class ShortcutState { Pressed, Released };

// The handler receives the shortcut that fired and whether it was pressed or released.
using ShortcutHandler = std::function<void(const Shortcut&, ShortcutState)>;

// The shortcut service: owns its handler and the keys it has grabbed. Main thread only.
class GlobalShortcuts {
  public:
    explicit GlobalShortcuts(ShortcutHandler handler);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Grabs the key on the root window, with and without Caps Lock and Num Lock. Fails when the
    // display is not X11 or another client holds the key.
    Result<void> register_shortcut(const Shortcut& shortcut);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tv
