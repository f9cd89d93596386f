#include "washview.h"

#include <cstdint>
#include <cstring>

#include "log_time.h"
#include "version.h"

namespace {

// Field offsets of an SEU record.
constexpr std::size_t time_offset = 0;
constexpr std::size_t cluster_offset = 4;
constexpr std::size_t sector_offset = 6;
constexpr std::size_t byte_offset_offset = 8;
constexpr std::size_t file_number_offset = 10;
constexpr std::size_t upset_type_offset = 14;
constexpr std::size_t pattern_offset = 16;
constexpr std::size_t function_code_offset = 17;

constexpr std::uint16_t upset_fixed = 1;
constexpr std::uint16_t function_wash = 1;
constexpr std::uint16_t function_read = 2;

struct code_text {
    std::uint32_t code;
    const char* text;
};

constexpr code_text upset_type_texts[] = {
    {1, "Fixed   "},
    {2, "SEVERE  "},
};

// Where a washed upset lay, for the file numbers that name no file.
constexpr code_text wash_place_texts[] = {
    {0x00000000, "Directry "},
    {0xFFFFFFFF, "in FAT   "},
    {0xFFFFFFFE, "in FREE  "},
};

constexpr code_text function_texts[] = {
    {1, "Wash\n"},
    {2, "Read\n"},
};

template <std::size_t count>
const char* find_text(const code_text (&table)[count], std::uint32_t code, const char* otherwise) {
    for (const code_text& entry : table) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return otherwise;
}

void print_usage(std::FILE* out) {
    std::fprintf(out, "Display eltlog file with Format Ver. 2.\n");
    std::fprintf(out, "usage: washview <filename>\n");
}

// The status of a run that ends here, unless the report could not be written.
int finish(std::FILE* out, std::FILE* err, int status) {
    return run_status(out, err, "washview", status, washview_write_error);
}

}  // namespace

void print_seu_line(const washview_state& state, std::FILE* out) {
    const unsigned char* record = state.record;
    const std::uint16_t upset_type = read_u16le(record + upset_type_offset);
    const std::uint16_t function_code = read_u16le(record + function_code_offset);
    const std::uint32_t file_number = read_u32le(record + file_number_offset);

    char time_text[calendar_text_length + 1];
    calendar_text(read_u32le(record + time_offset), time_text);
    std::fprintf(out, "%20.20s  ", time_text);
    std::fprintf(out, "0x%04x  ", static_cast<unsigned>(read_u16le(record + cluster_offset)));
    std::fprintf(out, "0x%04x  ", static_cast<unsigned>(read_u16le(record + sector_offset)));
    if (upset_type == upset_fixed) {
        std::fprintf(out, "0x%02x  ",
                     static_cast<unsigned>(read_u16le(record + byte_offset_offset)));
        std::fprintf(out, "0x%02x  ", static_cast<unsigned>(record[pattern_offset]));
    } else {
        std::fprintf(out, "----- ");
        std::fprintf(out, "----- ");
    }
    std::fputs(find_text(upset_type_texts, upset_type, ""), out);
    if (function_code == function_wash) {
        const char* place = find_text(wash_place_texts, file_number, nullptr);
        if (place != nullptr) {
            std::fputs(place, out);
        } else {
            std::fprintf(out, "%08lx ", static_cast<unsigned long>(file_number));
        }
    } else if (function_code == function_read) {
        std::fputs(file_number == 0 ? "error    " : "unknown  ", out);
    } else {
        std::fputs("bad func ", out);
    }
    std::fputs(find_text(function_texts, function_code, "????\n"), out);
}

int washview_run(washview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        print_usage(out);
        return finish(out, err, washview_usage);
    }
    const char* path = argv[1];
    if (std::strcmp(path, "--help") == 0) {
        print_usage(out);
        return finish(out, err, washview_ok);
    }
    if (std::strcmp(path, "--version") == 0) {
        std::fprintf(out, "washview " PACSAT_LOGTOOLS_VERSION "\n");
        return finish(out, err, washview_ok);
    }

    std::FILE* log = open_log(path, state.log_buffer);
    if (log == nullptr) {
        std::fprintf(out, "File <%s> does not exist.\n", path);
        return finish(out, err, washview_cannot_open);
    }

    std::fprintf(out, "SEU LOG:\n");
    std::fprintf(out,
                 "     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    std::fprintf(out,
                 "-------------------   ------- ------  ----  ----- ----    -------  --------\n");

    // A short read is the end of the log (a record cut short is dropped) or a read fault.
    while (std::fread(state.record, 1, seu_record_size, log) == seu_record_size) {
        print_seu_line(state, out);
        if (std::ferror(out)) {
            break;
        }
    }
    const bool read_fault = std::ferror(log) != 0;
    std::fclose(log);
    if (read_fault) {
        std::fprintf(out, "File <%s> cannot be read.\n", path);
        return finish(out, err, washview_cannot_open);
    }
    return finish(out, err, washview_ok);
}
