// The floor the tool is measured against: the same export look-ups and vendor
// calls in the same order as complib-dump, writing the same document bytes
// through one large buffer in bulk writes, with nothing else. Command line
// as the tool's; only the success path is served (the benchmark's libraries
// never fail).
//
// Built with COMPLIB_BENCH_LIMIT it is the limit instead: the same look-ups
// and calls, and nothing formatted or written at all.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Release = unsigned long(__stdcall*)(void*);
using Loader = long(__stdcall*)(void*, const char*, int);
using EnumGetter = long(__stdcall*)(void*, void**);
using Step = long(__stdcall*)(void*, unsigned long, int*, unsigned long*);
using TextGetter = long(__stdcall*)(void*, int, const char**);
using ListGetter = long(__stdcall*)(void*, int, const int**, int*);
using IntGetter = long(__stdcall*)(void*, int, int*);
using PairGetter = long(__stdcall*)(void*, int, const int**);
using PropertyGetter = long(__stdcall*)(void*, int, int*, int*);
using UnitGetter = long(__stdcall*)(void*, int*);
using DatabaseObject = long(__cdecl*)(void**);

// main sets both before their first use: find() needs the loaded library, and database goes first
// in the argument list because a __stdcall member function takes its object there.
HMODULE module;
void* database;

// Looks the export up afresh on each call, with no cache, so cell_body() and part_body() pay for a
// look-up with every vendor call. A missing export ends the process with status 9, so callers use
// the result without a check. Fn must match the export's real signature, because the cast checks
// nothing.
template <typename Fn>
Fn find(const char* name) {
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        ExitProcess(9);
    }
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

#ifdef COMPLIB_BENCH_LIMIT
// Takes the same calls as the full class below, so the code that walks the records compiles
// unchanged in both builds.
class Output {
public:
    void text(const char*, size_t) {}
    template <size_t N>
    void literal(const char (&)[N]) {}
    void number(long long) {}
    void string(const char*) {}
    // The one member with work left to do: the look-up and the vendor call stay, and only the
    // result and the text are dropped.
    void getter(const char* symbol, int id, const char*) {
        const char* value = nullptr;
        find<TextGetter>(symbol)(database, id, &value);
    }
    void flush() {}
};
#else
class Output {
public:
    ~Output() { flush(); }
    void text(const char* s, size_t n) {
        // A piece is not split: if it does not fit behind the bytes held, those go out first and
        // it starts at offset 0. With 1048570 bytes held, a piece of 6 still fits and one of 7
        // causes a flush.
        if (used_ + n > sizeof buffer_) {
            flush();
        }
        std::memcpy(buffer_ + used_, s, n);
        used_ += n;
    }
    template <size_t N>
    void literal(const char (&s)[N]) { text(s, N - 1); }
    void number(long long value) {
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        const bool negative = value < 0;
        // Negating as unsigned is defined even for the smallest long long, whose magnitude no long
        // long can hold.
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        // Digits are filled in from the end backwards, and the test comes last so that 0 still
        // gives one digit. For -305 it puts down 5, 0, 3 and then the sign. The longest result has
        // 20 characters.
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) {
            *--p = '-';
        }
        text(p, static_cast<size_t>(end - p));
    }
    void string(const char* s) {
        char utf8_buffer[4096];
        // A null pointer becomes an empty string here; getter() writes the JSON null for a failed
        // call itself.
        const char* utf8 = s == nullptr ? "" : s;
        size_t length = std::strlen(utf8);
        bool ascii = true;
        for (size_t i = 0; i < length; ++i) {
            ascii &= static_cast<unsigned char>(utf8[i]) < 0x80;
        }
        if (!ascii) {
            wchar_t wide[2048];
            const int w = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, utf8, -1, wide, 2048);
            // With length -1 the first call counts the terminating zero in w, so w - 1 keeps it
            // out of the UTF-8 text and u is the plain length.
            const int u = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, w - 1, utf8_buffer,
                                              sizeof utf8_buffer, nullptr, nullptr);
            if (w == 0 || u == 0) {
                ExitProcess(9);
            }
            utf8 = utf8_buffer;
            length = static_cast<size_t>(u);
        }
        literal("\"");
        size_t run = 0;
        for (size_t i = 0; i < length; ++i) {
            // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative
            // and be taken for control characters.
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x20 && byte != '"' && byte != '\\') {
                continue;
            }
            text(utf8 + run, i - run);
            run = i + 1;
            if (byte < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', "0123456789abcdef"[byte >> 4],
                                       "0123456789abcdef"[byte & 15]};
                text(escape, sizeof escape);
            } else {
                const char escape[] = {'\\', static_cast<char>(byte)};
                text(escape, sizeof escape);
            }
        }
        text(utf8 + run, length - run);
        literal("\"");
    }
    // key_json has to open the object and end where the hr number goes, since the closing brace is
    // added here. With the key ,"name":{"hr": and a result of 0 for the text A1 it writes
    // ,"name":{"hr":0,"value":"A1"}. A negative result gives null, and value is then not looked
    // at.
    void getter(const char* symbol, int id, const char* key_json) {
        const auto get = find<TextGetter>(symbol);
        const char* value = nullptr;
        const long result = get(database, id, &value);
        text(key_json, std::strlen(key_json));
        number(result);
        literal(",\"value\":");
        if (result < 0) {
            literal("null");
        } else {
            string(value);
        }
        literal("}");
    }
    void flush() {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer_, static_cast<DWORD>(used_), &written, nullptr);
        used_ = 0;
    }

private:
    char buffer_[1 << 20];
    size_t used_ = 0;
};
#endif

Output out;

// Copies the ids into a vector, so the loops over them do not read the library's memory while
// further calls are made. The result code is not looked at: ids and count start out empty, and a
// count of 0 or less gives an empty list.
std::vector<int> list(const char* symbol, int id) {
    const int* ids = nullptr;
    int count = 0;
    find<ListGetter>(symbol)(database, id, &ids, &count);
    return count > 0 ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

// Adds members to a record that main has opened and will close, hence the comma that leads the
// first one.
void cell_body(int cell) {
    out.getter("?GetDescription@CellDB@@UAGJHPAPBD@Z", cell, ",\"description\":{\"hr\":");
    const std::vector<int> pins = list("?GetPins@CellDB@@UAGJHPAPBHPAH@Z", cell);
    out.literal(",\"pins\":[");
    for (size_t i = 0; i < pins.size(); ++i) {
        if (i > 0) out.literal(",");
        out.literal("{\"id\":");
        out.number(pins[i]);
        out.getter("?GetPinName@CellDB@@UAGJHPAPBD@Z", pins[i], ",\"name\":{\"hr\":");
        out.getter("?GetPinPadstackName@CellDB@@UAGJHPAPBD@Z", pins[i], ",\"padstack\":{\"hr\":");
        const int* location = nullptr;
        int rotation = 0;
        const long location_result =
            find<PairGetter>("?GetPinLocation@CellDB@@UAGJHPAPBH@Z")(database, pins[i], &location);
        const long rotation_result =
            find<IntGetter>("?GetPinRotation@CellDB@@UAGJHPAH@Z")(database, pins[i], &rotation);
        out.literal(",\"location_hr\":");
        out.number(location_result);
        out.literal(",\"rotation_hr\":");
        out.number(rotation_result);
        out.literal(",\"rotation_raw\":");
        out.number(rotation);
        out.literal(",\"xy_raw\":");
        // The two numbers are read only after a successful call that set the pointer. Either
        // branch also closes the pin's object, which was opened with its id.
        if (location_result >= 0 && location != nullptr) {
            out.literal("[");
            out.number(location[0]);
            out.literal(",");
            out.number(location[1]);
            out.literal("]}");
        } else {
            out.literal("null}");
        }
    }
    out.literal("]");
}

// Like cell_body(), it adds members to the record main has open. Each symbol's pins are fetched
// and written inside that symbol's object, before the next symbol is begun.
void part_body(int part) {
    out.getter("?GetPartName@PartsDB@@UAGJHPAPBD@Z", part, ",\"part_name\":{\"hr\":");
    out.getter("?GetPartLabel@PartsDB@@UAGJHPAPBD@Z", part, ",\"part_label\":{\"hr\":");
    out.getter("?GetTopCellName@PartsDB@@UAGJHPAPBD@Z", part, ",\"top_cell_name\":{\"hr\":");
    out.getter("?GetBottomCellName@PartsDB@@UAGJHPAPBD@Z", part, ",\"bottom_cell_name\":{\"hr\":");
    out.literal(",\"properties\":[");
    const std::vector<int> properties = list("?GetPartProperties@PartsDB@@UAGJHPAPBHPAH@Z", part);
    for (size_t i = 0; i < properties.size(); ++i) {
        // Both stay -1 if the call sets nothing, and are then written and also passed on as the
        // ids of the two text look-ups below.
        int registry = -1;
        int value = -1;
        find<PropertyGetter>("?GetProperty@PartsDB@@UAGJHPAH0@Z")(database, properties[i], &registry, &value);
        if (i > 0) out.literal(",");
        out.literal("{\"property_id\":");
        out.number(properties[i]);
        out.literal(",\"registry_id\":");
        out.number(registry);
        out.literal(",\"value_id\":");
        out.number(value);
        out.getter("?GetPrpName@PartsDB@@UAGJHPAPBD@Z", registry, ",\"name\":{\"hr\":");
        out.getter("?GetValueText@PartsDB@@UAGJHPAPBD@Z", value, ",\"text\":{\"hr\":");
        out.literal("}");
    }
    out.literal("],\"symbols\":[");
    const std::vector<int> symbols = list("?GetSymDfnList@PartsDB@@UAGJHPAPBHPAH@Z", part);
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0) out.literal(",");
        out.literal("{\"id\":");
        out.number(symbols[i]);
        out.getter("?GetSymDfnName@PartsDB@@UAGJHPAPBD@Z", symbols[i], ",\"name\":{\"hr\":");
        out.literal(",\"pins\":[");
        const std::vector<int> pins = list("?GetSymPinList@PartsDB@@UAGJHPAPBHPAH@Z", symbols[i]);
        for (size_t k = 0; k < pins.size(); ++k) {
            if (k > 0) out.literal(",");
            out.literal("{\"id\":");
            out.number(pins[k]);
            out.getter("?GetSymPinName@PartsDB@@UAGJHPAPBD@Z", pins[k], ",\"name\":{\"hr\":");
            int ordinal = -1;
            const long result =
                find<IntGetter>("?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z")(database, pins[k], &ordinal);
            out.literal(",\"ordinal_hr\":");
            out.number(result);
            out.literal(",\"ordinal\":");
            out.number(ordinal);
            out.literal("}");
        }
        out.literal("]}");
    }
    out.literal("]");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 64;
    }
    const bool cell = std::strcmp(argv[1], "cell") == 0;
    const char* class_name = cell ? "CellDB" : "PartsDB";
    // Has to precede LoadLibraryA: it adds the folder to the search path for the libraries that
    // this one itself depends on.
    SetDllDirectoryA(argv[2]);
    std::string path = std::string(argv[2]) + (cell ? "\\CellDB40.dll" : "\\PartsDB40.dll");
    module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        return 2;
    }
    // Puts together a decorated member name: Release with the suffix UAGKXZ becomes
    // ?Release@CellDB@@UAGKXZ in cell mode. The string lasts until the end of the calling
    // expression, long enough for find().
    auto member = [&](const char* method, const char* suffix) {
        return std::string("?") + method + "@" + class_name + "@@" + suffix;
    };
    const auto release = find<Release>(member("Release", "UAGKXZ").c_str());
    const auto loader = find<Loader>(member("Loader", "UAGJPBDH@Z").c_str());
    // Fills in database, so it must come before the calls that take it. The loader is the first of
    // these, and the enumerator is asked for only after it.
    find<DatabaseObject>(cell ? "GetCellDBPtr" : "GetPartsDBPtr")(&database);
    loader(database, argv[3], 0);
    const auto get_enumerator =
        find<EnumGetter>(member(cell ? "GetCellEnum" : "GetPartEnum", "UAGJPAPAUIEnumInt@@@Z").c_str());
    const auto step = find<Step>(cell ? "?Next@EnumCellDBCell@@UAGJKPAHPAK@Z" : "?Next@EnumPartsDBPart@@UAGJKPAHPAK@Z");
    const auto release_enumerator =
        find<Release>(cell ? "?Release@EnumCellDBCell@@UAGKXZ" : "?Release@EnumPartsDBPart@@UAGKXZ");
    void* enumerator = nullptr;
    get_enumerator(database, &enumerator);
    const auto name = find<TextGetter>(member(cell ? "GetName" : "GetPartNumber", "UAGJHPAPBD@Z").c_str());

    if (cell) {
        int code = -1;
        const long result = find<UnitGetter>("?GetCellDBBaseUnit@CellDB@@UAGJPAH@Z")(database, &code);
        out.literal("{\"mode\":\"cell\",\"base_unit_hr\":");
        out.number(result);
        out.literal(",\"base_unit_code\":");
        out.number(code);
        out.literal(",\"records\":[");
    } else {
        out.literal("{\"mode\":\"parts\",\"records\":[");
    }
    unsigned count = 0;
    for (;;) {
        // Both are set anew in each pass, so a step that delivers nothing leaves fetched at 0 and
        // ends the loop.
        int id = -1;
        unsigned long fetched = 0;
        step(enumerator, 1, &id, &fetched);
        if (fetched == 0) {
            break;
        }
        const char* record_name = nullptr;
        name(database, id, &record_name);
        // count is raised before the test, so the first record gets no comma and the final figure
        // is the number of records.
        if (++count > 1) out.literal(",");
        out.literal("{\"id\":");
        out.number(id);
        out.literal(",\"name\":");
        out.string(record_name);
        cell ? cell_body(id) : part_body(id);
        out.literal("}");
    }
    out.literal("],\"count\":");
    out.number(count);
    // WriteFile does not translate line ends, so the CR LF is spelled out.
    out.literal("}\r\n");
    out.flush();
    // The enumerator is released before the database it came from, and the library is unloaded
    // last, because both release functions are code inside it.
    release_enumerator(enumerator);
    release(database);
    FreeLibrary(module);
    return 0;
}
