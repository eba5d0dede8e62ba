// What the engine library exports: everything else in it is hidden.
#pragma once

#define VEX_EXPORT __attribute__((visibility("default")))
