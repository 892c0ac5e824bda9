// The resource ids of the pinned digests, shared by the code and by the
// resource script that the build writes for each pinned tool: plain
// preprocessor definitions only.
#pragma once

#define COMPLIB_CELLDB40_PIN 101
#define COMPLIB_PARTSDB40_PIN 102
