// The PE reader asked for some names: what it says of a file's bytes; and
// the bytes, to change field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"

struct Reading {
    bool ok = false;
    PeImage image;
    std::string problem;
    std::vector<std::string> found;  // the wanted names the table has, in the order wanted
};

inline Reading read(const std::string& bytes, const std::vector<std::string>& wanted) {
    Reading reading;
    reading.ok = read_pe_image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                               wanted, reading.image, reading.problem);
    for (std::size_t i = 0; i < wanted.size() && i < reading.image.exported.size(); ++i) {
        if (reading.image.exported[i]) {
            reading.found.push_back(wanted[i]);
        }
    }
    EXPECT_EQ(reading.image.exported.size(), wanted.size());
    return reading;
}

// A file's bytes, with its little-endian fields read and written in place.
struct FileBytes {
    std::string bytes;

    std::uint32_t u16(std::size_t at) const {
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        return byte(at) | byte(at + 1) << 8;
    }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    void put16(std::size_t at, std::uint32_t value) {
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = static_cast<char>(value >> 8);
    }
    void put32(std::size_t at, std::uint32_t value) {
        put16(at, value & 0xffff);
        put16(at + 2, value >> 16);
    }
};

inline const char not_exported[] = "?NotExported@CellDB@@UAGJXZ";
