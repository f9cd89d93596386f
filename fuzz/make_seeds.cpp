// SPDX-License-Identifier: MIT
// make_seeds DIRECTORY: writes the seed corpora of the fuzz targets, small logs of the kinds the
// tests build, into DIRECTORY/castview, DIRECTORY/sessview and DIRECTORY/washview.
#include <cstdio>
#include <string>

#include "log_records.h"

namespace {

// Opening a file does not create its folder, so castview, sessview and washview must already exist
// under the directory. A seed that fails is reported and the others are still written.
void write_seed(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    // A fixed day keeps the seeds the same from run to run. It is also the --since date used by
    // the castview and washview targets.
    const std::uint32_t day = utc_time(1992, 3, 10);

    // With the default version 3 this is 86 bytes: a length word, a time and an 80-byte body.
    const std::string hour = bl_record(day)
                                 .counter("start_cmds", 12)
                                 .counter("bytes_requested", 5000)
                                 .counter("bytes_sent", 4000);
    write_seed(directory + "/castview/version3", bl_header(3) + hour + hour);
    // Joining strings does not convert a record by itself, hence the explicit std::string here and
    // below.
    write_seed(directory + "/castview/version2",
               bl_header(2) + std::string(bl_record(day, 2).counter("stations_heard", 4)));
    write_seed(
        directory + "/castview/version1",
        std::string(bl_record(day, 1).counter("fill_cmds", 3)) + std::string(bl_record(day, 1)));
    // The 120-byte body gives a length word of 124. The normal record after it can be reached only
    // by stepping over the extra bytes.
    write_seed(directory + "/castview/longer-body",
               bl_header(3) + std::string(bl_record(day).body_length(120)) + hour);
    // With no body the length word is 4, just the time.
    write_seed(directory + "/castview/empty-body",
               bl_header(3) + std::string(bl_record(day).body_length(0)) + hour);
    // A length word of 2 is less than the time alone takes, though the full body is still there.
    write_seed(directory + "/castview/damaged",
               bl_header(3) + hour + std::string(bl_record(day).length_word(2)));

    const std::string login = activity_record(act_login, day).station("KB6ABC", 1, 2).session(301);
    std::string session = login;
    for (std::uint8_t type : {act_logout, act_blowoff, act_download, act_upload, act_dir,
                              act_select, act_dl_done, act_ul_done, act_dir_done, act_sel_done}) {
        // All types get the same fields, and each record is cut to its type's length: SELECT ends
        // after 8 bytes and drops all three values, while DOWNLOAD has 25 and keeps them.
        session += activity_record(type, day + 60).session(301).u32(9, 0x2a7).u32(13, 4).u32(17, 9);
    }
    write_seed(directory + "/sessview/session", session);
    std::string server;
    // 0 and 200 are in no layout, so they come out as the bare 6-byte front.
    const std::uint8_t server_types[] = {act_startup, act_free_disk, act_adel_ok, act_adel_fail,
                                         act_refused, act_shutdown,  0,           200};
    for (std::uint8_t type : server_types) {
        server += activity_record(type, day).u32(9, 1000).u32(21, day);
    }
    write_seed(directory + "/sessview/server", server);
    std::string station;
    for (std::uint8_t type : {act_bcst_on, act_bcst_off, act_delete, act_shut, act_open}) {
        // SHUT and OPEN end right after the station at 16 bytes, DELETE also keeps the file
        // number, and the two broadcast types reach the value at 24.
        station += activity_record(type, day).station("ADMIN", 0, 1).u32(16, 0x2a7).u32(24, 0xFFFF);
    }
    write_seed(directory + "/sessview/station", station);
    // A length of 2 cuts the record inside its own front. A length of 41 is one more than the
    // buffer holds, so the length byte claims a byte that is not there.
    write_seed(directory + "/sessview/short-records",
               login + std::string(activity_record(act_logout, day).length(2)) +
                   std::string(activity_record(act_dir, day).length(41)));

    const std::string washed = washed_upset(day);
    const std::string severe = seu_record(day)
                                   .field("cluster", 1)
                                   .field("sector", 2)
                                   .field("upset_type", 2)
                                   .field("function", 2);
    // Type 3 and function 5 have no name in the tables of the log maker.
    const std::string unknown = seu_record(day)
                                    .field("cluster", 1)
                                    .field("sector", 2)
                                    .field("byte_offset", 0x1a5)
                                    .field("upset_type", 3)
                                    .field("file_number", 0xFFFFFFFE)
                                    .field("function", 5);
    write_seed(directory + "/washview/upsets", washed + severe + unknown);
    const std::string in_fat = washed_upset(day).field("file_number", 0xFFFFFFFF);
    // Two stray bytes after a whole 19-byte record stand for a log cut off inside its next one.
    write_seed(directory + "/washview/cut", in_fat + "\x01\x02");
    return 0;
}
