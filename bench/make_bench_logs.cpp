// SPDX-License-Identifier: MIT
// make_bench_logs RECORDS DIRECTORY: writes large synthetic logs of each kind, RECORDS records
// each, as DIRECTORY/seu.log, DIRECTORY/broadcast.log and DIRECTORY/activity.log. The mix of
// record types and lengths follows a busy file server; the numbers come from a fixed seed, so
// every run writes the same logs.
// make_bench_logs stations-by-day DIRECTORY: DIRECTORY/stations.log, an activity log whose
// summary by day and station reaches the row limit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_records.h"

namespace {

// A small fixed-seed generator, so that the logs do not depend on the C library.
std::uint32_t next_random() {
    // Three xor-and-shift steps on one shared state. The state must not start at zero, which the
    // steps would map to zero again. An added or removed call changes every number drawn after it.
    static std::uint32_t state = 2463534242u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::uint32_t random_below(std::uint32_t limit) {
    // Gives 0 to limit - 1; limit must not be zero.
    return next_random() % limit;
}

// Owns one log file from opening to closing. A file that cannot be opened ends the program with
// status 1, so file_ is not null in any later call.
class log_writer {
  public:
    explicit log_writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_ == nullptr) {
            std::fprintf(stderr, "make_bench_logs: cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~log_writer() {
        // fclose writes out what stdio still holds, so a full disk may show up only here. The exit
        // status then tells the caller that the log is not whole.
        if (std::fclose(file_) != 0) {
            std::fprintf(stderr, "make_bench_logs: cannot close a log\n");
            std::exit(1);
        }
    }
    void write(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file_); }

  private:
    std::FILE* file_;
};

// The three logs of a normal run all start from this time; the stations log counts its days from
// zero instead.
const std::uint32_t start = utc_time(1992, 3, 10);

void write_seu_log(long records, const std::string& path) {
    log_writer log(path);
    std::uint32_t time = start;
    for (long i = 0; i < records; ++i) {
        // Steps of 60 to 7259 seconds, so times rise strictly from record to record.
        time += 60 + random_below(7200);
        const std::uint32_t roll = random_below(100);
        // One roll decides two fields. Its range sets the type: 85 in 100 are type 1, 12 type 2
        // and 3 type 3. Its last digit sets the function: 0 to 7 give 1, 8 gives 2 and 9 gives 7.
        // A roll of 98 is therefore type 3 with function 2.
        const std::uint16_t upset_type = roll < 85 ? 1 : roll < 97 ? 2 : 3;
        const std::uint16_t function = roll % 10 < 8 ? 1 : roll % 10 == 8 ? 2 : 7;
        const std::uint32_t place = random_below(10);
        // Three of ten records get one of the special file numbers, which the wash report prints
        // as words; the others get 0x100 to 0x4FF.
        const std::uint32_t file = place == 0   ? 0
                                   : place == 1 ? 0xFFFFFFFF
                                   : place == 2 ? 0xFFFFFFFE
                                                : 0x100 + random_below(0x400);
        log.write(seu_record(time)
                      .field("cluster", random_below(0x300))
                      .field("sector", random_below(4))
                      .field("byte_offset", random_below(256))
                      .field("pattern", 1u << random_below(8))
                      .field("upset_type", upset_type)
                      .field("file_number", file)
                      .field("function", function));
    }
}

void write_broadcast_log(long records, const std::string& path) {
    log_writer log(path);
    // The header goes in once, before the first record.
    log.write(bl_header(3));
    std::uint32_t time = start;
    for (long i = 0; i < records; ++i) {
        time += 3600;
        const std::uint32_t commands = random_below(60);
        // The byte counters below are shares of this number, so they stay in proportion. For 8400
        // they are 7000 sent, 210 overwritten, 120 too old, 700 ended and 420 at the end of file.
        // With no commands they are all zero.
        const std::uint32_t requested = commands * (900 + random_below(1500));
        // About one record in fifty gets 2 instead of 3 as its second argument, so that the log
        // mixes both kinds.
        bl_record record(time, random_below(50) == 0 ? 2 : 3);
        record.counter("start_cmds", commands)
            .counter("fill_cmds", commands / 3)
            .counter("end_cmds", commands - commands / 8);
        record.counter("no_replies_a", random_below(8))
            .counter("no_replies_b", random_below(8))
            .counter("no_replies_c", random_below(8));
        record.counter("bytes_requested", requested)
            .counter("bytes_sent", requested - requested / 6);
        record.counter("bytes_overwritten", requested / 40)
            .counter("bytes_too_old", requested / 70);
        record.counter("bytes_ended", requested / 12).counter("bytes_eof", requested / 20);
        record.counter("dir_requests", random_below(40))
            .counter("dir_bytes_sent", random_below(30000));
        record.counter("dir_ticks", random_below(400)).counter("file_ticks", random_below(2400));
        record.counter("stations_heard", static_cast<std::uint16_t>(random_below(16)));
        log.write(record);
    }
}

void write_activity_log(long records, const std::string& path) {
    static const char* const callsigns[] = {"VK2XYZ", "JA1ABC", "KB6ABC", "DL1XYZ",
                                            "ZS6ABC", "VE3XYZ", "PY2ABC", "F6ABC",
                                            "OH2XYZ", "LU1ABC", "G3ZCZ",  "W1AW"};
    // A session: login, then these events, then logout.
    static const std::uint8_t session_events[] = {act_dir,      act_dir_done, act_select,
                                                  act_sel_done, act_download, act_dl_done,
                                                  act_upload,   act_ul_done};
    log_writer log(path);
    std::uint32_t time = start;
    std::uint16_t session = 300;
    long written = 0;
    // Each pass writes one server or broadcast record, or a whole session. written is checked
    // before each further record, so the log holds exactly records of them and its last session
    // may lack its logout.
    while (written < records) {
        time += 1 + random_below(30);
        const std::uint32_t roll = random_below(100);
        // Rolls 0 to 3 give a free-disk record, 4 and 5 a broadcast switched on, 6 and 7 one
        // switched off, and the other 92 in 100 a session.
        if (roll < 4) {
            log.write(
                activity_record(act_free_disk, time).u32(9, 1000 + random_below(500)).u32(13, 210));
            ++written;
            continue;
        }
        if (roll < 8) {
            log.write(activity_record(roll < 6 ? act_bcst_on : act_bcst_off, time)
                          .station(callsigns[random_below(12)], 0, 1)
                          .u32(16, 0x200 + random_below(0x100))
                          .u32(20, 600)
                          .u32(28, 14336));
            ++written;
            continue;
        }
        // Counted up before the login, so the first session is 301. The 16-bit number wraps to 0
        // after 65535.
        ++session;
        log.write(
            activity_record(act_login, time)
                .station(callsigns[random_below(12)], static_cast<std::uint8_t>(random_below(3)), 2)
                .session(session));
        ++written;
        for (std::uint8_t type : session_events) {
            // Leaves out about a third of the events, so sessions differ in length while their
            // events keep the order of the table. Once the count is reached, the remaining events
            // are passed over.
            if (written >= records || random_below(3) == 0) {
                continue;
            }
            time += 2 + random_below(60);
            // The same offsets are filled whatever the type, and the type decides how a reader
            // takes them. Offset 13 gets a time within the day before the record, and offset 17 is
            // nonzero in at most a quarter of the records, with values up to 16.
            log.write(activity_record(type, time)
                          .session(session)
                          .u32(9, 0x200 + random_below(0x100))
                          .u32(13, time - random_below(86400))
                          .u32(17, random_below(4) == 0 ? random_below(17) : 0)
                          .u32(21, random_below(2)));
            ++written;
        }
        if (written < records) {
            // The five seconds are added for the logout alone; time does not move, so the next
            // record may carry an earlier time than this one.
            log.write(activity_record(act_logout, time + 5).session(session).u16(9, 4));
            ++written;
        }
    }
}

// A summary at its row limit: every day a log time can name, 84 stations logging in on each,
// as rows by day and station (4,175,724 of the table's 4,194,304).
void write_stations_by_day(const std::string& path) {
    // Days 0 to 49710. The last starts at second 4294944000, and with up to 83 seconds added it
    // still fits in 32 bits.
    constexpr long days = 49711;
    constexpr int stations = 84;
    log_writer log(path);
    for (long day = 0; day < days; ++day) {
        for (int station = 0; station < stations; ++station) {
            char callsign[8];
            // Gives K0AB to K83AB, the same 84 names on each day, so every login makes a row of
            // its own by day and station.
            std::snprintf(callsign, sizeof callsign, "K%dAB", station);
            log.write(activity_record(act_login, static_cast<std::uint32_t>(day * 86400 + station))
                          .station(callsign, 0, 1)
                          .session(static_cast<std::uint16_t>(station)));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "stations-by-day") {
        write_stations_by_day(std::string(argv[2]) + "/stations.log");
        return 0;
    }
    // atol gives 0 for text that is not a number, so this test also catches a misspelt first
    // argument.
    if (argc != 3 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: make_bench_logs RECORDS|stations-by-day DIRECTORY\n");
        return 2;
    }
    const long records = std::atol(argv[1]);
    const std::string directory = argv[2];
    // The three writers draw from one generator, so their order and the record count affect what
    // the later logs contain.
    write_seu_log(records, directory + "/seu.log");
    write_broadcast_log(records, directory + "/broadcast.log");
    write_activity_log(records, directory + "/activity.log");
    return 0;
}
