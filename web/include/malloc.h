#pragma once
// The web build's C library has the older mallinfo, with the same fields.
#include_next <malloc.h>

inline struct mallinfo mallinfo2() {
    return mallinfo();
}
