/*
 * Passes format_character_at's result on as the writer's EscapedCharacter, length 0 meaning none.
 */
#include "document/json_string.h"

#include "document/format_character.h"

EscapedCharacter escaped_format_character(std::string_view text, std::size_t at) {
    const EncodedFormatCharacter format = format_character_at(text, at);
    return EscapedCharacter{format.code, format.length};
}
