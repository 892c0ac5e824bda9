// The keys of a complib-dump document's members, written here once for the
// dump that writes them and the reader that reads them. Each is lower-case
// ASCII, its own JSON string, of 2 to 16 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace member_key {

// The document's.
inline constexpr char mode[] = "mode";
inline constexpr char base_unit_hr[] = "base_unit_hr";
inline constexpr char base_unit_code[] = "base_unit_code";
inline constexpr char records[] = "records";
inline constexpr char count[] = "count";
// A record's, and its elements'.
inline constexpr char id[] = "id";
inline constexpr char name[] = "name";
inline constexpr char description[] = "description";
inline constexpr char pins[] = "pins";
inline constexpr char padstack[] = "padstack";
inline constexpr char location_hr[] = "location_hr";
inline constexpr char rotation_hr[] = "rotation_hr";
inline constexpr char rotation_raw[] = "rotation_raw";
inline constexpr char xy_raw[] = "xy_raw";
inline constexpr char part_name[] = "part_name";
inline constexpr char part_label[] = "part_label";
inline constexpr char top_cell_name[] = "top_cell_name";
inline constexpr char bottom_cell_name[] = "bottom_cell_name";
inline constexpr char properties[] = "properties";
inline constexpr char symbols[] = "symbols";
inline constexpr char property_id[] = "property_id";
inline constexpr char registry_id[] = "registry_id";
inline constexpr char value_id[] = "value_id";
inline constexpr char text[] = "text";
inline constexpr char ordinal_hr[] = "ordinal_hr";
inline constexpr char ordinal[] = "ordinal";
// A getter's.
inline constexpr char hr[] = "hr";
inline constexpr char value[] = "value";

}  // namespace member_key

// A key with the bytes around it as one piece of text made at compile time:
// KeyPiece<',', member_key::pins, '['> is ,"pins":[ so that the dump writes
// it at the cost of a literal; an Open of '\0' is no byte.
template <char Open, const char* Key, char... After>
struct KeyPiece {
    static constexpr std::size_t size = (Open != '\0') + std::char_traits<char>::length(Key) + 3 + sizeof...(After);

    static constexpr std::array<char, size> made() {
        std::array<char, size> bytes{};
        std::size_t at = 0;
        if (Open != '\0') {
            bytes[at++] = Open;
        }
        bytes[at++] = '"';
        for (const char* key = Key; *key != '\0'; ++key) {
            bytes[at++] = *key;
        }
        bytes[at++] = '"';
        bytes[at++] = ':';
        const char after[sizeof...(After) + 1] = {After...};  // one more, never empty
        for (std::size_t i = 0; i < sizeof...(After); ++i) {
            bytes[at++] = after[i];
        }
        return bytes;
    }

    static constexpr std::array<char, size> text = made();
};
