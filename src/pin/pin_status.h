#pragma once

// complib-pin's exit statuses; callers rely on each value.
enum PinStatus : int {
    pin_done = 0,
    pin_mismatch = 1,
    pin_usage = 64,
    pin_refused = 65,
    pin_cannot_write = 73,
};
