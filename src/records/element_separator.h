#pragma once

#include "dump_output/output.h"

// Writes the comma before every element of an array but its first.
class ElementSeparator {
public:
    void next() {
        if (!first_) {
            write_char(',');
        }
        first_ = false;
    }

private:
    bool first_ = true;
};
