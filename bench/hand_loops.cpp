// SPDX-License-Identifier: MIT
// hand_loops JOB LOG [CALLSIGN]: the yardstick of the benchmark. Each job is a plain loop that
// reads the log and formats the same report bytes as the program by hand, into one buffer
// written out in large pieces, with nothing of the engine: how fast such a report can be.
//   JOB: castview-b, castview-c, castview-d, sessview, washview
// It knows only what the benchmark's logs hold (castview: a version header, the newer format;
// sessview: no damage), and checks nothing else; bench/run.sh compares its bytes with the
// program's before it takes its time.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

char out[1 << 16];
std::size_t used = 0;

void flush() {
    std::fwrite(out, 1, used, stdout);
    used = 0;
}
void put(const char* text, std::size_t length) {
    if (used + length > sizeof out) {
        flush();
    }
    std::memcpy(out + used, text, length);
    used += length;
}
void put(const char* text) {
    put(text, std::strlen(text));
}
// A signed number in a field of width, blanks on the left, a blank for the sign when asked.
void number(long long value, int width, bool space_sign = false) {
    char digits[32];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const bool sign = value < 0 || space_sign;
    char text[48];
    int at = 0;
    for (int pad = width - n - (sign ? 1 : 0); pad > 0; --pad) {
        text[at++] = ' ';
    }
    if (sign) {
        text[at++] = value < 0 ? '-' : ' ';
    }
    while (n > 0) {
        text[at++] = digits[--n];
    }
    put(text, static_cast<std::size_t>(at));
}
void zeros(unsigned value, int width) {
    char text[16];
    for (int i = width - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    put(text, static_cast<std::size_t>(width));
}
void hex(std::uint32_t value, int width) {
    char text[16];
    int n = 0;
    do {
        text[15 - n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < width) {
        text[15 - n++] = '0';
    }
    put(text + 16 - n, static_cast<std::size_t>(n));
}
std::uint32_t u32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t s32(const unsigned char* p) {
    return static_cast<std::int32_t>(u32(p));
}
std::int16_t s16(const unsigned char* p) {
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

// The UTC date of a day since 1970.
void civil(long days, int& year, int& month, int& day) {
    days += 719468;
    const long era = days / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}
void calendar(std::uint32_t time, std::size_t length = 24) {
    static const char weekdays[] = "ThuFriSatSunMonTueWed";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int year, month, day;
    civil(time / 86400, year, month, day);
    const unsigned second = time % 86400;
    char text[24];
    std::memcpy(text, weekdays + time / 86400 % 7 * 3, 3);
    text[3] = ' ';
    std::memcpy(text + 4, months + (month - 1) * 3, 3);
    const unsigned parts[] = {static_cast<unsigned>(day), second / 3600, second / 60 % 60,
                              second % 60};
    const char before[] = {' ', ' ', ':', ':'};
    for (int i = 0; i < 4; ++i) {
        text[7 + 3 * i] = before[i];
        text[8 + 3 * i] = static_cast<char>('0' + parts[i] / 10);
        text[9 + 3 * i] = static_cast<char>('0' + parts[i] % 10);
    }
    text[19] = ' ';
    for (int i = 3, value = year; i >= 0; --i, value /= 10) {
        text[20 + i] = static_cast<char>('0' + value % 10);
    }
    put(text, length);
}

int castview(std::FILE* log, char view) {
    unsigned char head[4];
    if (std::fread(head, 1, 4, log) != 4) {
        return 1;
    }
    const int version = s16(head + 2);
    unsigned char body[80] = {};
    bool first = true;
    for (unsigned char word[6]; std::fread(word, 1, 6, log) == 6;) {
        const unsigned length = word[0] | word[1] << 8;
        const std::uint32_t time = u32(word + 2);
        if (std::fread(body, 1, length - 4, log) != length - 4) {
            break;
        }
        if (first) {
            int year, month, day;
            civil(time / 86400, year, month, day);
            put("Broadcast activity ");
            zeros(static_cast<unsigned>(day), 2);
            put("/");
            zeros(static_cast<unsigned>(month), 2);
            put("/");
            zeros(static_cast<unsigned>(year - 1900), 2);
            put(view == 'b'   ? " - (Bytes)\n"
                : view == 'c' ? " - (Commands)\n"
                              : " - (Directories)\n");
            put("Log is version ");
            number(version, 0);
            put(".\n");
            put(view == 'b'
                    ? "HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n"
                : view == 'c' ? "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n"
                              : "HH:MM Requests  Bytes Tx'd\n");
            first = false;
        }
        const unsigned second = time % 86400;
        zeros(second / 3600, 2);
        put(":");
        zeros(second / 60 % 60, 2);
        put(" ");
        if (view == 'b') {
            const int offsets[] = {24, 48, 28, 32, 44, 40, 36, 74};
            const int widths[] = {8, 8, 10, 8, 8, 8, 8, 8};
            std::uint32_t rest = u32(body + 24);
            for (int i = 0; i < 8; ++i) {
                number(i == 2 ? static_cast<long long>(u32(body + offsets[i]))
                              : s32(body + offsets[i]),
                       widths[i]);
                put(" ");
                rest -= i > 0 ? u32(body + offsets[i]) : 0;
            }
            put(" (");
            number(static_cast<std::int32_t>(rest), 7);
            put(")\n");
        } else if (view == 'c') {
            const int offsets[] = {4, 0, 8, 78, 12, 16, 20, 72};
            for (int i = 0; i < 8; ++i) {
                number(offsets[i] == 78 || offsets[i] == 72 ? s16(body + offsets[i])
                                                            : s32(body + offsets[i]),
                       5, true);
                if (i < 7) {
                    put(" ");
                }
            }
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

int washview(std::FILE* log) {
    put("SEU LOG:\n");
    put("     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    put("-------------------   ------- ------  ----  ----- ----    -------  --------\n");
    for (unsigned char r[19]; std::fread(r, 1, 19, log) == 19;) {
        calendar(u32(r), 20);
        put("  0x");
        hex(r[4] | r[5] << 8, 4);
        put("  0x");
        hex(r[6] | r[7] << 8, 4);
        put("  ");
        const unsigned type = r[14] | r[15] << 8;
        if (type == 1) {
            put("0x");
            hex(r[8] | r[9] << 8, 2);
            put("  0x");
            hex(r[16], 2);
            put("  ");
        } else {
            put("----- ----- ");
        }
        put(type == 1 ? "Fixed   " : type == 2 ? "SEVERE  " : "");
        const std::uint32_t file = u32(r + 10);
        const unsigned function = r[17] | r[18] << 8;
        if (function == 1) {
            if (file == 0) {
                put("Directry ");
            } else if (file == 0xFFFFFFFF) {
                put("in FAT   ");
            } else if (file == 0xFFFFFFFE) {
                put("in FREE  ");
            } else {
                hex(file, 8);
                put(" ");
            }
        } else {
            put(function == 2 ? (file == 0 ? "error    " : "unknown  ") : "bad func ");
        }
        put(function == 1 ? "Wash\n" : function == 2 ? "Read\n" : "????\n");
    }
    return 0;
}

struct slot {
    unsigned char call[6];
    unsigned ssid;
    unsigned session;
};

void station(const unsigned char* call, unsigned ssid) {
    std::size_t length = 0;
    while (length < 6 && call[length] != 0) {
        ++length;
    }
    put("      ", 6 - length);
    put(reinterpret_cast<const char*>(call), length);
    put("-");
    number(ssid, 0);
    if (ssid < 10) {
        put(" ");
    }
}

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

int sessview(std::FILE* log, const char* wanted) {
    static const char* const names[] = {" ",       "STARTUP",  "SHUTDOWN", "LOGIN",     "LOGOUT",
                                        "BLOWOFF", "REFUSED",  "BCST ON",  "BCST OFF",  "FREE DISK",
                                        "DELETE",  "DOWNLOAD", "UPLOAD",   "SHUT",      "OPEN",
                                        "DIR",     "SELECT",   "ADEL OK",  "ADEL FAIL", "DL DONE",
                                        "UL DONE", "DIR DONE", "SEL DONE"};
    static const char* const errors[] = {"",
                                         "e:PG command bug",
                                         "e:cannot continue",
                                         "e:PACSAT err",
                                         "e:No such file",
                                         "e:Selection empty",
                                         "e:Mandatory PFH err",
                                         "e:PHF err",
                                         "e:Bad selection",
                                         "e:File locked",
                                         "e:No such destination",
                                         "e:File partial.",
                                         "e:File complete.",
                                         "e:PACSAT file system full",
                                         "e:PFH err",
                                         "e:PFH checksum failure",
                                         "e:body checksum failure"};
    static const char* const reasons[] = {
        "Undefined error", "user FRMR",    "server FRMR",  "server disconnect",
        "user disconnect", "FTL0 timeout", "reconnection", "quit"};
    slot slots[20] = {};
    int next_slot = 0;
    bool head = true;
    unsigned char r[40] = {};
    const auto error_text = [&](const unsigned char* p) {
        const std::uint32_t code = u32(p);
        return code == 0                   ? ""
               : (code & 0xFFFF) == 0xFFFF ? "Can't add"
               : (code & 0xFFFF) <= 16     ? errors[code & 0xFFFF]
                                           : "";
    };
    while (std::fread(r, 1, 2, log) == 2) {
        if (std::fread(r + 2, 1, r[1] - 2u, log) != r[1] - 2u) {
            break;
        }
        const unsigned type = r[0] < 23 ? r[0] : 0;
        const bool login = type == 3;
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
            const bool admin = std::strcmp(wanted, "ADMIN") == 0;
            if (!(server ? admin
                  : own  ? matches(r + 9, wanted)
                         : found != nullptr && matches(found->call, wanted))) {
                continue;
            }
        }
        if (login) {
            slot& s = slots[next_slot];
            std::memcpy(s.call, r + 9, 6);
            s.ssid = r[15];
            s.session = session;
            next_slot = (next_slot + 1) % 20;
        }
        const std::uint32_t time = u32(r + 2);
        if (head) {
            put("FTL0 Activity Log for ");
            calendar(time);
            put("\n\nTime      Activity   Call      Rx Session\n");
            head = false;
        }
        const unsigned second = time % 86400;
        zeros(second / 3600, 2);
        put(":");
        zeros(second / 60 % 60, 2);
        put(":");
        zeros(second % 60, 2);
        put("  ");
        const std::size_t name = std::strlen(names[type]);
        put(names[type], name);
        put("           ", 11 - name);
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
                put(reason == 0xFFFF ? "Can't add" : reason < 8 ? reasons[reason] : reasons[0]);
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
                put(r[13] == 12 ? " bytes Ack'd" : " bytes Nak'd");
                break;
            case 20:
                put("        ");
                number(s32(r + 17), 0);
                put(" bytes ");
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
                if (since == 320673601) {
                    put("start");
                } else if (age < 0) {
                    put("future?");
                } else {
                    const unsigned a = static_cast<unsigned>(age);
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
    std::FILE* log = std::fopen(argv[2], "rb");
    if (log == nullptr) {
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(log, buffer, _IOFBF, sizeof buffer);
    const std::string_view job = argv[1];
    int status = 2;
    if (job.rfind("castview-", 0) == 0) {
        status = castview(log, job.back());
    } else if (job == "sessview") {
        status = sessview(log, argc > 3 ? argv[3] : nullptr);
    } else if (job == "washview") {
        status = washview(log);
    }
    flush();
    return status;
}
