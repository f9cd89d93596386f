// SPDX-License-Identifier: MIT
// The run's totals and the totals row appended to the spreadsheet file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "castview.h"

namespace {

// The log version from which on a counter is summed.
struct summed_counter {
    bl_counter counter;
    int from_version;
};

constexpr summed_counter summed_counters[] = {
    {fill_cmds, 1},         {start_cmds, 1},     {end_cmds, 1},        {no_replies_a, 1},
    {no_replies_b, 1},      {no_replies_c, 1},   {bytes_requested, 1}, {bytes_sent, 1},
    {bytes_overwritten, 1}, {bytes_too_old, 1},  {bytes_ended, 1},     {bytes_fopen_error, 1},
    {bytes_pfh_error, 1},   {dir_requests, 1},   {dir_bytes_sent, 1},  {dir_ticks, 2},
    {file_ticks, 2},        {stations_heard, 2}, {bytes_eof, 3},       {long_cmds, 3},
};

const char column_head_line[] =
    "date,Start Cmds,Hole Fills,End Cmds,No -2,No -1,No -3,Bytes requested,Bytes transmitted,"
    "Ticks,Overwritten,Too old,Ended,Fopen Error,PFH Error,Dir Requests,Bytes of Dirs Txd,Ticks,"
    "Stations Heard,Eof,Long cmds\n";

long long_total(const std::uint32_t (&totals)[bl_counter_count], bl_counter counter) {
    return static_cast<std::int32_t>(totals[counter]);
}

int short_total(const std::uint32_t (&totals)[bl_counter_count], bl_counter counter) {
    return static_cast<std::int16_t>(totals[counter]);
}

bool write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Locks the file for this run's head decision and row. A file system that can't lock at all
// (NFS without a lock daemon, some FUSE mounts) still takes the row, unlocked.
bool lock_file(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) {
            continue;
        }
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
    }
    return true;
}

// Appends the head (when the file wants one) and the row in one write, under the lock, so that
// concurrent runs never tear a row or write a head twice; a write cut short (a full disk, a
// quota, a file size limit) is cut back off, so that a row is whole in the file or not there at
// all. A file that ends inside a row (one torn by a crash or a kill of an earlier run) gets a
// line end first, so that this row is whole and on a line of its own.
bool append_under_lock(spreadsheet_file& file, const char* text, std::size_t head_length,
                       std::size_t length) {
    struct stat status;
    if (!lock_file(file.descriptor) || fstat(file.descriptor, &status) != 0) {
        return false;
    }
    const bool regular = S_ISREG(status.st_mode);
    // The head goes into an empty regular file; into any other kind of file (a pipe, a
    // terminal) once per run, as its size tells nothing.
    const bool head_wanted = regular ? status.st_size == 0 : file.rows_written == 0;
    std::size_t start = head_wanted ? 0 : head_length;
    char last = '\n';
    if (regular && status.st_size > 0 &&
        pread(file.descriptor, &last, 1, status.st_size - 1) == 1 && last != '\n') {
        // The byte before the head's place is free: the row's own text begins there.
        write_all(file.descriptor, "\n", 1);
    }
    const bool written = write_all(file.descriptor, text + start, length - start);
    if (!written && regular) {
        const int saved = errno;
        if (ftruncate(file.descriptor, status.st_size) != 0) {
            errno = saved;
        }
    }
    flock(file.descriptor, LOCK_UN);
    if (written) {
        ++file.rows_written;
    }
    return written;
}

}  // namespace

void add_counters(const bl_reader& reader, const counter_values& counters, bl_totals& totals) {
    for (const summed_counter& summed : summed_counters) {
        if (reader.log_version >= summed.from_version) {
            totals[summed.counter] += static_cast<std::uint32_t>(counters[summed.counter]);
        }
    }
}

void add_to_totals(const bl_reader& reader, const counter_values& counters, bl_report& report) {
    add_counters(reader, counters, report.totals);
}

std::int64_t exported_total(const bl_totals& totals, bl_counter counter, bool newer_format) {
    if (!newer_format && (counter == bytes_overwritten || counter == bytes_too_old)) {
        return 0;
    }
    return counter == stations_heard || counter == long_cmds
               ? std::int64_t{static_cast<std::int16_t>(totals[counter])}
               : std::int64_t{static_cast<std::int32_t>(totals[counter])};
}

bool open_spreadsheet_file(const char* csv_name, spreadsheet_file& file) {
    // Read and write where the file allows it, so that a row torn by an earlier run is seen.
    file.descriptor = open(csv_name, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file.descriptor < 0 && errno == EACCES) {
        file.descriptor = open(csv_name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    file.rows_written = 0;
    return file.descriptor >= 0;
}

bool close_spreadsheet_file(spreadsheet_file& file) {
    const bool closed = close(file.descriptor) == 0;
    file.descriptor = -1;
    return closed;
}

bool append_csv_row(const bl_reader& reader, const bl_report& report, spreadsheet_file& file,
                    line_writer& out) {
    // The report goes out first: the spreadsheet file may be the standard output itself.
    out.flush();
    if (out.stream() != nullptr) {
        std::fflush(out.stream());
    }
    std::uint32_t totals[bl_counter_count];
    std::copy(std::begin(report.totals), std::end(report.totals), totals);
    if (!reader.newer_format) {
        totals[bytes_overwritten] = 0;
        totals[bytes_too_old] = 0;
    }
    char text[sizeof column_head_line + 512];
    constexpr std::size_t head_length = sizeof column_head_line - 1;
    std::memcpy(text, column_head_line, head_length);
    const int row_length = std::snprintf(
        text + head_length, sizeof text - head_length,
        "%8.4f,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%d,%ld,%d\n",
        // The date of the last record read; with a range, of the last one in it.
        serial_day(report.range.limited() ? report.last_time_in_range : reader.kept_log_time),
        long_total(totals, start_cmds), long_total(totals, fill_cmds), long_total(totals, end_cmds),
        long_total(totals, no_replies_a), long_total(totals, no_replies_b),
        long_total(totals, no_replies_c), long_total(totals, bytes_requested),
        long_total(totals, bytes_sent), long_total(totals, file_ticks),
        long_total(totals, bytes_overwritten), long_total(totals, bytes_too_old),
        long_total(totals, bytes_ended), long_total(totals, bytes_fopen_error),
        long_total(totals, bytes_pfh_error), long_total(totals, dir_requests),
        long_total(totals, dir_bytes_sent), long_total(totals, dir_ticks),
        short_total(totals, stations_heard), long_total(totals, bytes_eof),
        short_total(totals, long_cmds));

    return append_under_lock(file, text, head_length,
                             head_length + static_cast<std::size_t>(row_length));
}

void prepare_export() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void export_through_closed_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
}
