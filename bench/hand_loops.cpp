// SPDX-License-Identifier: MIT
// hand_loops JOB LOG [CALLSIGN]: the yardstick of the benchmark. Each job is the plainest loop
// that writes the same report bytes as the program: the log read with read(2) in blocks of a
// megabyte, each record taken from the block in place, its line put together by memcpy of fixed
// texts and digits from a table into a buffer of a megabyte, written with write(2) when nearly
// full. No stdio on the way, nothing of the engine, and no check but the record's own fields.
//   JOB: castview-b, castview-c, castview-d, sessview, washview
// It knows only what the benchmark's logs hold (castview: a version header, the newer format;
// sessview: no damage; every record whole); bench/run.sh compares its bytes with the program's
// before it takes its time.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The log, a block at a time.
int log_fd = -1;
// Bytes from in_at up to in_end have been read but not yet taken. A piece cut by the end of a
// block is joined here, because peek moves its first part to the front before reading more.
unsigned char in[(1 << 20) + 256];
std::size_t in_at = 0;
std::size_t in_end = 0;

// The next length bytes of the log, in place, left to be taken; nullptr at the log's end.
const unsigned char* peek(std::size_t length) {
    // When the unread bytes fall short, they move to the front of the array and reading goes on
    // behind them. The move invalidates pointers handed out by earlier calls, so a caller must
    // copy what it needs from one piece before asking for the next.
    if (in_end - in_at < length) {
        std::memmove(in, in + in_at, in_end - in_at);
        in_end -= in_at;
        in_at = 0;
        // One read may bring less than asked for, so the loop goes on until length bytes are
        // there.
        while (in_end < length) {
            const ssize_t got = read(log_fd, in + in_end, sizeof in - in_end);
            // End of file and a read error both count as the log's end, and so does a full array,
            // where read is asked for zero bytes. A partial record left in the array is not
            // reported.
            if (got <= 0) {
                return nullptr;
            }
            in_end += static_cast<std::size_t>(got);
        }
    }
    return in + in_at;
}
// The next length bytes of the log, taken.
[[gnu::always_inline]] inline const unsigned char* take(std::size_t length) {
    const unsigned char* piece = peek(length);
    // At the log's end in_at stays where it is, so the leftover bytes remain untaken.
    if (piece != nullptr) {
        in_at += length;
    }
    return piece;
}

// The report, a megabyte at a time; room() before each record keeps a line's worth free.
// Allocated, so that the hardened copies into it are not checked at every call: the buffer's
// room is checked once per record instead.
constexpr std::size_t out_size = 1 << 20;
// main allocates this before it starts a job and flushes it after. The put helpers write at out +
// used without checking the room.
char* out = nullptr;
std::size_t used = 0;

void flush() {
    // write may accept only part of the buffer, so done marks where the next call goes on.
    for (std::size_t done = 0; done < used;) {
        const ssize_t wrote = write(1, out + done, used - done);
        if (wrote <= 0) {
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    used = 0;
}
[[gnu::always_inline]] inline void room() {
    // Afterwards at least 4096 bytes are free: with used at 1044480 nothing happens, at 1044481
    // the buffer is emptied. That space must hold a record's whole output, including what the
    // fixed-size copies write past the end of their text.
    if (used > out_size - 4096) {
        flush();
    }
}
// A text whose length is known when compiled: a copy of fixed size.
template <std::size_t size>
[[gnu::always_inline]] inline void put(const char (&text)[size]) {
    // size counts the closing zero of the literal, which must not reach the report.
    std::memcpy(out + used, text, size - 1);
    used += size - 1;
}
// A text of a table, in an entry of 32 bytes: a copy of 32 bytes, the length taken after.
struct short_text {
    // A text may have at most 32 characters; the longest in the tables below has 25. It needs no
    // closing zero, as length tells where it ends.
    char bytes[32];
    std::size_t length;
};
// Runs at compile time for the constexpr tables, where a text longer than bytes would fail to
// compile instead of overrunning the entry.
constexpr short_text text_of(const char* text) {
    short_text entry{};
    while (text[entry.length] != 0) {
        entry.bytes[entry.length] = text[entry.length];
        ++entry.length;
    }
    return entry;
}
[[gnu::always_inline]] inline void put(const short_text& text) {
    // The constant size lets the compiler use a few plain moves instead of a call. The zeros
    // copied past the text lie beyond used, so the next text overwrites them and flush does not
    // write them.
    std::memcpy(out + used, text.bytes, sizeof text.bytes);
    used += text.length;
}

// "00" to "99".
struct digit_pairs {
    // The pair for n starts at 2 * n: 47 has its '4' at 94 and its '7' at 95. An index above 99
    // would read past the table.
    char text[200];
    constexpr digit_pairs() : text{} {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr digit_pairs pairs;

// The digits of value, counted against the powers of ten: no division on the way.
[[gnu::always_inline]] inline int digit_count(unsigned long long value) {
    int count = 1;
    // Zero counts as one digit. For 1234 the bounds 10, 100 and 1000 are passed and 10000 is not,
    // giving 4. The limit of 20 ends the loop once the next power of ten no longer fits in 64
    // bits.
    for (unsigned long long bound = 10; count < 20 && value >= bound; bound *= 10) {
        ++count;
    }
    return count;
}
// The digits of value, ending at end.
[[gnu::always_inline]] inline void digits(unsigned long long value, char* end) {
    // Works from the right, two digits a step: 12345 stores "45", then "23", and the '1' is left
    // for the last branch. The caller must have reserved digit_count(value) characters before end.
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, pairs.text + value % 100 * 2, 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(end - 2, pairs.text + value * 2, 2);
    } else {
        end[-1] = static_cast<char>('0' + value);
    }
}
// A signed number in a field of width (at most 16), blanks on the left, a blank for the sign
// when asked; straight into the buffer.
[[gnu::always_inline]] inline void number(long long value, int width, bool space_sign = false) {
    // The negation is done in unsigned arithmetic, because negating the lowest long long as a
    // signed value would overflow.
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    const int sign = value < 0 || space_sign ? 1 : 0;
    const int length = digit_count(magnitude) + sign;
    // A number wider than its field is written whole and pushes the rest of the line to the right,
    // so width 0 means no padding.
    const int blanks = width > length ? width - length : 0;
    char* at = out + used;
    // Sixteen blanks are set whatever the width, as a fixed size is cheap; used moves on by the
    // real length alone. number(-42, 8) has length 3 and blanks 5: '-' goes to place 5, "42" to
    // places 6 and 7, and used grows by 8.
    std::memset(at, ' ', 16);
    if (sign != 0) {
        at[blanks] = value < 0 ? '-' : ' ';
    }
    digits(magnitude, at + blanks + length);
    used += static_cast<std::size_t>(blanks + length);
}
// Two digits, "00" to "99".
[[gnu::always_inline]] inline void two(unsigned value) {
    std::memcpy(out + used, pairs.text + value * 2, 2);
    used += 2;
}
// value in width digits, zeros on the left.
[[gnu::always_inline]] inline void zeros(unsigned value, int width) {
    char* at = out + used;
    int i = width;
    // Pairs are stored from the right, and an odd width leaves one digit for the front: 7 in width
    // 3 stores "07", then '0', giving "007". Digits beyond width are dropped, 1234 in width 3
    // giving "234", so the caller must choose a width that is large enough.
    for (; i >= 2; i -= 2) {
        std::memcpy(at + i - 2, pairs.text + value % 100 * 2, 2);
        value /= 100;
    }
    if (i == 1) {
        at[0] = static_cast<char>('0' + value % 10);
    }
    used += static_cast<std::size_t>(width);
}
// Lower-case hexadecimal of at least width digits.
[[gnu::always_inline]] inline void hex(std::uint32_t value, int width) {
    int count = 1;
    // Counts the digits needed, one for zero. With width 0 the value 0x1A3 gives "1a3"; with width
    // 8 it gives "000001a3".
    for (std::uint32_t rest = value >> 4; rest != 0; rest >>= 4) {
        ++count;
    }
    if (count < width) {
        count = width;
    }
    char* at = out + used;
    for (int i = count - 1; i >= 0; --i, value >>= 4) {
        at[i] = "0123456789abcdef"[value & 0xF];
    }
    used += static_cast<std::size_t>(count);
}
[[gnu::always_inline]] inline std::uint32_t u32(const unsigned char* p) {
    // Lowest byte first, put together byte by byte, so p needs no alignment; records lie at any
    // offset in the block. The top byte is widened to unsigned before the shift, since as an int a
    // byte of 0x80 or more would be shifted into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
[[gnu::always_inline]] inline std::int32_t s32(const unsigned char* p) {
    return static_cast<std::int32_t>(u32(p));
}
[[gnu::always_inline]] inline std::int16_t s16(const unsigned char* p) {
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

// The UTC date of a day since 1970.
void civil(long days, int& year, int& month, int& day) {
    // Counts from 1 March of year 0 instead, so that a leap day falls at the end of a counted
    // year. Day 0 becomes 719468, which is era 4 and day 135080 within it.
    days += 719468;
    const long era = days / 146097;
    const long doe = days - era * 146097;
    // Takes the leap days out of the day within the 400-year era so that a division by 365 gives
    // the year: 135080 - 92 + 3 - 0 is 134991, which gives year 369.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March as 0, and five of them in a row make 153 days. For day 0 doy
    // is 306 and mp is 10, which becomes 1 January.
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, hence the added
    // 1: 369 + 4 * 400 + 1 is 1970.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}
// "Www Mmm dd hh:mm:ss yyyy" (length 24) or its first length characters; the day's texts are
// kept from the record before, as records of one day follow each other.
void calendar(std::uint32_t time, std::size_t length = 24) {
    // Starts with Thursday because 1 January 1970 was one, so the day number modulo 7 is the
    // index.
    static const char weekdays[] = "ThuFriSatSunMonTueWed";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    static char text[24];
    // No 32-bit time can reach this day number, as the highest is 49710, so the first call fills
    // the text.
    static std::uint32_t day_of_text = ~0u;
    if (time / 86400 != day_of_text) {
        day_of_text = time / 86400;
        int year, month, day;
        civil(day_of_text, year, month, day);
        std::memcpy(text, weekdays + day_of_text % 7 * 3, 3);
        text[3] = ' ';
        std::memcpy(text + 4, months + (month - 1) * 3, 3);
        text[7] = ' ';
        std::memcpy(text + 8, pairs.text + day * 2, 2);
        // Lays down places 10 to 19, the blanks and colons around the time: hours belong at 11,
        // minutes at 14, seconds at 17 and the year at 20. The digits are stored below for each
        // record, even when the day is unchanged.
        std::memcpy(text + 10, "   :  :   ", 10);
        std::memcpy(text + 20, pairs.text + year / 100 * 2, 2);
        std::memcpy(text + 22, pairs.text + year % 100 * 2, 2);
    }
    const unsigned second = time % 86400;
    std::memcpy(text + 11, pairs.text + second / 3600 * 2, 2);
    std::memcpy(text + 14, pairs.text + second / 60 % 60 * 2, 2);
    std::memcpy(text + 17, pairs.text + second % 60 * 2, 2);
    // The whole text is copied at a fixed size and then counted up to length. With 20 the year is
    // cut off but the blank before it stays; the next put overwrites the rest.
    std::memcpy(out + used, text, sizeof text);
    used += length;
}

// "hh:mm" of a time.
[[gnu::always_inline]] inline void hours_minutes(std::uint32_t time) {
    const unsigned second = time % 86400;
    char text[5] = {0, 0, ':', 0, 0};
    std::memcpy(text, pairs.text + second / 3600 * 2, 2);
    std::memcpy(text + 3, pairs.text + second / 60 % 60 * 2, 2);
    std::memcpy(out + used, text, 5);
    used += 5;
}

// The letter selects the columns: 'b', 'c', and anything else for the directories view. Returns 1
// if the log is too short for its four-byte header, otherwise 0.
int castview(char view) {
    const unsigned char* head = take(4);
    if (head == nullptr) {
        return 1;
    }
    // Read out before the next take, which may move the block under head.
    const int version = s16(head + 2);
    bool first = true;
    // A body of the older layout is shorter: the counters past its end are the earlier body's.
    unsigned char body[80] = {};
    for (const unsigned char* word; (word = take(6)) != nullptr;) {
        // The stored length counts the four bytes of time but not its own two, so a length of 84
        // means a body of 80. Both values are copied out here because the take of the body may
        // move the bytes that word points to.
        const unsigned length = word[0] | word[1] << 8;
        const std::uint32_t time = u32(word + 2);
        const unsigned char* piece = take(length - 4);
        if (piece == nullptr) {
            break;
        }
        // Copies no more than the record holds or body has room for. A longer body is still taken
        // whole above, so the next record starts at the right byte.
        std::memcpy(body, piece, length - 4 < sizeof body ? length - 4 : sizeof body);
        room();
        // The heading carries the date of the first record, so a log with a header and no records
        // gives an empty report.
        if (first) {
            int year, month, day;
            civil(time / 86400, year, month, day);
            put("Broadcast activity ");
            two(static_cast<unsigned>(day));
            put("/");
            two(static_cast<unsigned>(month));
            put("/");
            // Two digits of the year: 1992 gives 92, and 2005 gives 105 and then "05".
            two(static_cast<unsigned>(year - 1900) % 100);
            if (view == 'b') {
                put(" - (Bytes)\n");
            } else if (view == 'c') {
                put(" - (Commands)\n");
            } else {
                put(" - (Directories)\n");
            }
            put("Log is version ");
            number(version, 0);
            put(".\n");
            if (view == 'b') {
                put("HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n");
            } else if (view == 'c') {
                put("HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n");
            } else {
                put("HH:MM Requests  Bytes Tx'd\n");
            }
            first = false;
        }
        hours_minutes(time);
        put(" ");
        if (view == 'b') {
            number(s32(body + 24), 8);
            put(" ");
            number(s32(body + 48), 8);
            put(" ");
            // The one column read as unsigned, so a count of 2^31 or more stays positive; its
            // field is wider to match.
            number(u32(body + 28), 10);
            put(" ");
            number(s32(body + 32), 8);
            put(" ");
            number(s32(body + 44), 8);
            put(" ");
            number(s32(body + 40), 8);
            put(" ");
            number(s32(body + 36), 8);
            put(" ");
            number(s32(body + 74), 8);
            put("  (");
            // What remains of the first column after the seven others are subtracted. Unsigned
            // arithmetic wraps instead of overflowing, and the cast back gives the sign: 100 less
            // a total of 120 prints as -20.
            const std::uint32_t rest = u32(body + 24) - u32(body + 48) - u32(body + 28) -
                                       u32(body + 32) - u32(body + 44) - u32(body + 40) -
                                       u32(body + 36) - u32(body + 74);
            number(static_cast<std::int32_t>(rest), 7);
            put(")\n");
        } else if (view == 'c') {
            // The columns do not follow the order of the body: the first comes from offset 4, the
            // second from offset 0. Each has a blank in the sign's place, so 42 in width 5 is
            // three blanks and "42".
            number(s32(body + 4), 5, true);
            put(" ");
            number(s32(body + 0), 5, true);
            put(" ");
            number(s32(body + 8), 5, true);
            put(" ");
            number(s16(body + 78), 5, true);
            put(" ");
            number(s32(body + 12), 5, true);
            put(" ");
            number(s32(body + 16), 5, true);
            put(" ");
            number(s32(body + 20), 5, true);
            put(" ");
            number(s16(body + 72), 5, true);
            put("\n");
        } else {
            number(s32(body + 56), 5, true);
            put("  ");
            number(s32(body + 60), 8, true);
            put(" \n");
        }
    }
    return 0;
}

int washview() {
    // Put before any record is read, so an empty log still gets its heading. No room() is needed,
    // as the buffer is still empty.
    put("SEU LOG:\n");
    put("     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    put("-------------------   ------- ------  ----  ----- ----    -------  --------\n");
    for (const unsigned char* r; (r = take(19)) != nullptr;) {
        room();
        // Length 20 leaves out the year and keeps the blank after the seconds.
        calendar(u32(r), 20);
        put("  0x");
        hex(r[4] | r[5] << 8, 4);
        put("  0x");
        hex(r[6] | r[7] << 8, 4);
        put("  ");
        const unsigned type = r[14] | r[15] << 8;
        // Type 1 alone has its byte offset and pattern printed; other types get dashes there, and
        // type 2 adds its word. The width 2 is a minimum, so an offset of 0x1FF prints three
        // digits.
        if (type == 1) {
            put("0x");
            hex(r[8] | r[9] << 8, 2);
            put("  0x");
            hex(r[16], 2);
            put("  Fixed   ");
        } else {
            put("----- ----- ");
            if (type == 2) {
                put("SEVERE  ");
            }
        }
        const std::uint32_t file = u32(r + 10);
        const unsigned function = r[17] | r[18] << 8;
        // Zero, 0xFFFFFFFF and 0xFFFFFFFE stand for places other than a file, but only under
        // function 1. Function 2 tells zero from the rest and prints no file number.
        if (function == 1) {
            if (file == 0) {
                put("Directry Wash\n");
            } else if (file == 0xFFFFFFFF) {
                put("in FAT   Wash\n");
            } else if (file == 0xFFFFFFFE) {
                put("in FREE  Wash\n");
            } else {
                hex(file, 8);
                put(" Wash\n");
            }
        } else if (function == 2) {
            if (file == 0) {
                put("error    Read\n");
            } else {
                put("unknown  Read\n");
            }
        } else {
            put("bad func ????\n");
        }
    }
    return 0;
}

// One login, kept so that later records that carry only a session number can be given their
// station.
struct slot {
    // Six bytes, zero-filled when the callsign is shorter and without a closing zero when it is
    // not; readers must stop after six.
    unsigned char call[6];
    unsigned ssid;
    unsigned session;
};

void station(const unsigned char* call, unsigned ssid) {
    std::size_t length = 0;
    while (length < 6 && call[length] != 0) {
        ++length;
    }
    // Sets the callsign against the right edge of six columns. "W1AW" has length 4, so the copy
    // starts two places in and its two zero bytes land past the field, where the dash and the
    // number overwrite them.
    std::memset(out + used, ' ', 6);
    std::memcpy(out + used + 6 - length, call, 6);
    used += 6;
    put("-");
    number(ssid, 0);
    // Keeps the part after the dash two columns wide, so "-0 " lines up with "-12".
    if (ssid < 10) {
        put(" ");
    }
}

// Compares without regard to ASCII case. A zero byte ends either text, and they match only if both
// end together; after six equal characters the rest of wanted is not looked at.
bool matches(const unsigned char* call, const char* wanted) {
    for (int i = 0; i < 6; ++i) {
        const char a = static_cast<char>(call[i] >= 'A' && call[i] <= 'Z' ? call[i] + 32 : call[i]);
        const char b =
            wanted[i] >= 'A' && wanted[i] <= 'Z' ? static_cast<char>(wanted[i] + 32) : wanted[i];
        if (a == 0 || b == 0) {
            return a == b;
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// Prints one line for each record that passes the filter, with the station of in-session records
// looked up among the logins seen so far. A null wanted lets everything through.
int sessview(const char* wanted) {
    static const char* const names[] = {" ",       "STARTUP",  "SHUTDOWN", "LOGIN",     "LOGOUT",
                                        "BLOWOFF", "REFUSED",  "BCST ON",  "BCST OFF",  "FREE DISK",
                                        "DELETE",  "DOWNLOAD", "UPLOAD",   "SHUT",      "OPEN",
                                        "DIR",     "SELECT",   "ADEL OK",  "ADEL FAIL", "DL DONE",
                                        "UL DONE", "DIR DONE", "SEL DONE"};
    // Indexed by the low 16 bits of an error code, 0 to 16; the bound in error_text must change
    // with this table.
    static constexpr short_text errors[] = {
        text_of(""),
        text_of("e:PG command bug"),
        text_of("e:cannot continue"),
        text_of("e:PACSAT err"),
        text_of("e:No such file"),
        text_of("e:Selection empty"),
        text_of("e:Mandatory PFH err"),
        text_of("e:PHF err"),
        text_of("e:Bad selection"),
        text_of("e:File locked"),
        text_of("e:No such destination"),
        text_of("e:File partial."),
        text_of("e:File complete."),
        text_of("e:PACSAT file system full"),
        text_of("e:PFH err"),
        text_of("e:PFH checksum failure"),
        text_of("e:body checksum failure"),
    };
    static constexpr short_text reasons[] = {
        text_of("Undefined error"), text_of("user FRMR"),
        text_of("server FRMR"),     text_of("server disconnect"),
        text_of("user disconnect"), text_of("FTL0 timeout"),
        text_of("reconnection"),    text_of("quit"),
    };
    static constexpr short_text no_text = text_of("");
    static constexpr short_text cannot_add = text_of("Can't add");

    // A ring of the latest 20 logins: next_slot wraps from 19 to 0, so the 21st login replaces the
    // first.
    slot slots[20] = {};
    int next_slot = 0;
    bool head = true;
    const bool admin = wanted != nullptr && std::strcmp(wanted, "ADMIN") == 0;
    // Each name in its column of 11.
    char padded_names[23][11];
    for (int type = 0; type < 23; ++type) {
        std::memset(padded_names[type], ' ', 11);
        std::memcpy(padded_names[type], names[type], std::strlen(names[type]));
    }
    // Zero means no error, a low half of 0xFFFF has its own text, and a low half above 16 gives an
    // empty one: 0x0001000C looks up 12, "e:File complete.". The reference stays valid because
    // every table it can point into is static.
    const auto error_text = [&](const unsigned char* p) -> const short_text& {
        const std::uint32_t code = u32(p);
        return code == 0                   ? no_text
               : (code & 0xFFFF) == 0xFFFF ? cannot_add
               : (code & 0xFFFF) <= 16     ? errors[code & 0xFFFF]
                                           : no_text;
    };
    // Byte 1 holds the length of the whole record, itself and the type byte included, so it is
    // peeked at first and the record is then taken from its start. r is set again because take may
    // have moved the bytes.
    for (const unsigned char* r; (r = peek(2)) != nullptr && (r = take(r[1])) != nullptr;) {
        // Types without a name are treated as 0, which keeps the table index in range; the line
        // still shows the raw byte from r[0].
        const unsigned type = r[0] < 23 ? r[0] : 0;
        const bool login = type == 3;
        // Sorts the types by where their station comes from: own records carry a callsign at
        // offset 9, server records have none, and in_session records have just a session number.
        // Types 0 and 6 belong to no group and get no station.
        const bool own = login || type == 7 || type == 8 || type == 10 || type == 13 || type == 14;
        const bool server = type == 1 || type == 2 || type == 9 || type == 17 || type == 18;
        const bool in_session = !own && !server && type != 6 && type != 0;
        const unsigned session = r[6] | r[7] << 8;
        const slot* found = nullptr;
        if (in_session) {
            for (const slot& s : slots) {
                if (s.session == session) {
                    found = &s;
                    break;
                }
            }
        }
        if (wanted != nullptr) {
            // "ADMIN" selects the server's records, and a callsign selects its own records and
            // those of its sessions. Types 0 and 6 are dropped whenever a filter is given.
            if (!(server ? admin
                  : own  ? matches(r + 9, wanted)
                         : found != nullptr && matches(found->call, wanted))) {
                continue;
            }
        }
        // Comes after the filter, so a login that was filtered out takes no slot and the session
        // records that depend on it find no station.
        if (login) {
            slot& s = slots[next_slot];
            std::memcpy(s.call, r + 9, 6);
            s.ssid = r[15];
            s.session = session;
            next_slot = (next_slot + 1) % 20;
        }
        const std::uint32_t time = u32(r + 2);
        // The heading takes its date from the first record that passes the filter; if none does,
        // the report stays empty. It precedes room() without harm, since nothing has been put
        // before it.
        if (head) {
            put("FTL0 Activity Log for ");
            calendar(time);
            put("\n\nTime      Activity   Call      Rx Session\n");
            head = false;
        }
        room();
        const unsigned second = time % 86400;
        two(second / 3600);
        put(":");
        two(second / 60 % 60);
        put(":");
        two(second % 60);
        put("  ");
        std::memcpy(out + used, padded_names[type], 11);
        used += 11;
        if (own) {
            station(r + 9, r[15]);
            put("  ");
            number(r[8], 0);
            put(" ");
        } else if (in_session) {
            if (found != nullptr) {
                station(found->call, found->ssid);
                put("    ");
            } else {
                // Nine characters, as wide as what station() writes. The four blanks after it and
                // after a found station fill the place of the receiver number and the blanks
                // around it.
                put("******-**    ");
            }
        }
        switch (type) {
            case 3:
                put(" ");
                zeros(session, 6);
                break;
            case 4: {
                put(" ");
                zeros(session, 6);
                const unsigned reason = r[9] | r[10] << 8;
                put(" ");
                // 0xFFFF has its own text, and a reason past the table falls back to entry 0.
                put(reason == 0xFFFF ? cannot_add : reason < 8 ? reasons[reason] : reasons[0]);
                put("  ");
                if (u32(r + 13) != 0) {
                    put("\n                                          Incomplete D/L @ ");
                    number(u32(r + 13), 0);
                    put(" bytes");
                }
                if (u32(r + 17) != 0) {
                    put("\n                                          Incomplete U/L @ ");
                    number(u32(r + 17), 0);
                    put(" bytes");
                }
                break;
            }
            case 7:
                put("        f#");
                hex(u32(r + 16), 0);
                put(" dur:");
                number(u32(r + 20), 0);
                put(" l:");
                number(s32(r + 28), 0);
                put(" ");
                put(error_text(r + 24));
                break;
            case 8:
                put("        f#");
                hex(u32(r + 16), 0);
                put("  ");
                put(error_text(r + 24));
                break;
            case 9:
                put("                     ");
                // The product is formed in unsigned arithmetic, where it wraps, and then shown as
                // signed: 1000 gives 1008000.
                number(static_cast<std::int32_t>(u32(r + 9) * 1008u), 0);
                put(" bytes \\ ");
                number(s32(r + 13), 0);
                put(" dirs");
                break;
            case 11:
                put("        f#");
                hex(u32(r + 9), 0);
                put(" off:");
                number(u32(r + 13), 0);
                put(" ");
                put(error_text(r + 17));
                if (u32(r + 21) != 0) {
                    put("(selected)");
                }
                break;
            case 12:
                put("        f#");
                hex(u32(r + 9), 0);
                put(" off:");
                number(u32(r + 13), 0);
                put(" l#");
                number(u32(r + 21), 0);
                put(" ");
                put(error_text(r + 17));
                break;
            case 15:
                // Either of these two values means that no file number was given.
                if (u32(r + 9) == 0 || u32(r + 9) == 0xFFFFFFFF) {
                    put("        from selection.");
                } else {
                    put("        f#");
                    hex(u32(r + 9), 0);
                    put("  ");
                    put(error_text(r + 13));
                }
                break;
            case 19:
                put("        ");
                number(s32(r + 9), 0);
                if (r[13] == 12) {
                    put(" bytes Ack'd");
                } else {
                    put(" bytes Nak'd");
                }
                break;
            case 20:
                put("        ");
                number(s32(r + 17), 0);
                put(" bytes ");
                // The seconds from the time stored at offset 9 to this record's own, shown as
                // signed, so a stored time later than the record gives a negative number.
                number(static_cast<std::int32_t>(time - u32(r + 9)), 0);
                put(" seconds cksum");
                if (u32(r + 13) != 0) {
                    put(" Nak'd");
                }
                break;
            case 21:
                put("        ");
                number(s32(r + 9), 0);
                put(" bytes");
                break;
            case 22: {
                put("        ");
                const std::uint32_t since = u32(r + 13);
                const std::int32_t age = static_cast<std::int32_t>(time - since);
                // This one value is tested before the age, so it prints "start" whatever the
                // record's time is.
                if (since == 320673601) {
                    put("start");
                } else if (age < 0) {
                    put("future?");
                } else {
                    const unsigned a = static_cast<unsigned>(age);
                    // zeros() drops digits that do not fit, so the width grows with the number of
                    // days; a positive 32-bit age stays below 24856 days, which five digits hold.
                    // An age of 93784 seconds prints as "001/02:03:04".
                    zeros(a / 86400, a / 86400 >= 1000 ? (a / 86400 >= 10000 ? 5 : 4) : 3);
                    put("/");
                    zeros(a % 86400 / 3600, 2);
                    put(":");
                    zeros(a % 3600 / 60, 2);
                    put(":");
                    zeros(a % 60, 2);
                }
                put(" len:");
                number(s32(r + 9), 0);
                put(" selected:");
                number(s32(r + 21), 0);
                break;
            }
            case 0:
            case 18:
                put("Unknown (");
                number(r[0], 0);
                put(")");
                break;
            // The remaining types have nothing to add after the name and, where there is one, the
            // station.
            default:
                break;
        }
        put("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hand_loops JOB LOG [CALLSIGN]\n");
        return 2;
    }
    // The file and the buffer must both be ready before a job runs, as the helpers use them
    // unchecked. Exit status 2 covers wrong usage, a failure here and an unknown job.
    log_fd = open(argv[2], O_RDONLY);
    out = static_cast<char*>(std::malloc(out_size));
    if (log_fd < 0 || out == nullptr) {
        return 2;
    }
    const std::string_view job = argv[1];
    int status = 2;
    // rfind from position 0 tests for the prefix alone, and the last letter of the job then
    // selects the view.
    if (job.rfind("castview-", 0) == 0) {
        status = castview(job.back());
    } else if (job == "sessview") {
        status = sessview(argc > 3 ? argv[3] : nullptr);
    } else if (job == "washview") {
        status = washview();
    }
    // Writes what room() has not yet sent; a report shorter than the buffer goes out entirely
    // here.
    flush();
    return status;
}
