// SPDX-License-Identifier: MIT
// castview's export: the totals of each log and the totals row appended to the spreadsheet
// file, as the engine's steps before, after each and after all logs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/count_of.h"
#include "castview.h"
#include "output/diagnostics.h"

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

// The columns of the spreadsheet row after its date, each under its head: the order of the head
// line, not of the body (the first "Ticks" is file_ticks, the second dir_ticks).
struct sheet_column {
    const char* head;
    bl_counter counter;
};
constexpr sheet_column sheet_columns[] = {
    {"Start Cmds", start_cmds},
    {"Hole Fills", fill_cmds},
    {"End Cmds", end_cmds},
    {"No -2", no_replies_a},
    {"No -1", no_replies_b},
    {"No -3", no_replies_c},
    {"Bytes requested", bytes_requested},
    {"Bytes transmitted", bytes_sent},
    {"Ticks", file_ticks},
    {"Overwritten", bytes_overwritten},
    {"Too old", bytes_too_old},
    {"Ended", bytes_ended},
    {"Fopen Error", bytes_fopen_error},
    {"PFH Error", bytes_pfh_error},
    {"Dir Requests", dir_requests},
    {"Bytes of Dirs Txd", dir_bytes_sent},
    {"Ticks", dir_ticks},
    {"Stations Heard", stations_heard},
    {"Eof", bytes_eof},
    {"Long cmds", long_cmds},
};
static_assert(count_of(sheet_columns) == bl_counter_count, "a column for each counter");

// A total as the row gives it: signed in its width ("%ld", or "%d" for the two short
// counters), 0 for the overwritten and too-old bytes of the older format.
long row_total(const bl_totals& totals, bl_counter counter, bool newer_format) {
    if (!newer_format && (counter == bytes_overwritten || counter == bytes_too_old)) {
        return 0;
    }
    return counter == stations_heard || counter == long_cmds
               ? long{static_cast<std::int16_t>(totals[counter])}
               : long{static_cast<std::int32_t>(totals[counter])};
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

void add_counters(std::int16_t log_version, const counter_values& counters, bl_totals& totals) {
    for (const summed_counter& summed : summed_counters) {
        if (log_version >= summed.from_version) {
            totals[summed.counter] += static_cast<std::uint32_t>(counters[summed.counter]);
        }
    }
}

namespace {

// What tells whether a spreadsheet file may take rows: which file it is, what its beginning
// says, and whether it holds bytes that can't be read; known of its name before it is opened,
// and of its descriptor once it is.
struct sheet_facts {
    file_identity identity;
    log_sign sign;
    bool unread_bytes;
};

// Why a spreadsheet file takes no row: a run never writes into a log.
struct export_refusal {
    bool (*refuses)(const sheet_facts& sheet, const file_list& logs);
    const char* reason;
};

bool one_of_the_logs(const sheet_facts& sheet, const file_list& logs) {
    for (int i = 0; i < logs.count && sheet.identity.known; ++i) {
        const file_identity log =
            logs.is_stdin(i) ? identity_of(STDIN_FILENO) : identity_of(logs.names[i]);
        if (sheet.identity.same_as(log)) {
            return true;
        }
    }
    return false;
}

bool holds_compressed_data(const sheet_facts& sheet, const file_list&) {
    return sheet.sign == log_sign::compressed;
}

bool holds_a_log(const sheet_facts& sheet, const file_list&) {
    return sheet.sign == log_sign::nul_byte;
}

// A file that may be written but not read: what it holds is not known, and may be a log.
bool holds_unread_bytes(const sheet_facts& sheet, const file_list&) {
    return sheet.unread_bytes;
}

constexpr export_refusal export_refusals[] = {
    {one_of_the_logs, "it is a log of this run"},
    {holds_compressed_data, "it holds compressed data"},
    {holds_a_log, "it holds a log (a NUL byte in its first 4 KiB)"},
    {holds_unread_bytes, "its head can't be read (Permission denied)"},
};

const char* refusal_of(const sheet_facts& sheet, const file_list& logs) {
    for (const export_refusal& refusal : export_refusals) {
        if (refusal.refuses(sheet, logs)) {
            return refusal.reason;
        }
    }
    return nullptr;
}

// The rows of a spreadsheet file that is the file of one of the standard streams go in
// through that stream's own open file, behind what it wrote before them, not over it from an
// offset of their own: the report's (standard output) or the messages' (standard error).
int through_standard_stream(int descriptor, std::FILE* report) {
    const int streams[] = {report != nullptr ? fileno(report) : -1, STDERR_FILENO};
    const file_identity sheet = identity_of(descriptor);
    for (const int stream : streams) {
        if (stream >= 0 && sheet.same_as(identity_of(stream))) {
            const int shared = fcntl(stream, F_DUPFD_CLOEXEC, 0);
            const int error = errno;
            close(descriptor);
            errno = error;
            return shared;
        }
    }
    return descriptor;
}

// Opens a file that is no regular file (a FIFO, a terminal) for writing only, so that the run
// is never a reader of its own pipe: without waiting for a reader, whose absence is an error
// (ENXIO), then for writes that wait as those to standard output do.
int open_special_file(const char* csv_name) {
    const int descriptor = open(csv_name, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            const int error = errno;
            close(descriptor);
            errno = error;
            return -1;
        }
    }
    return descriptor;
}

}  // namespace

const char* export_refusal_of(const char* csv_name, const file_list& logs) {
    return refusal_of({identity_of(csv_name), sign_of_file(csv_name), false}, logs);
}

const char* opened_export_refusal(const spreadsheet_file& file, const file_list& logs) {
    return refusal_of({identity_of(file.descriptor), sign_of(file.descriptor), file.head_unread},
                      logs);
}

bool open_spreadsheet_file(const char* csv_name, spreadsheet_file& file, std::FILE* report) {
    struct stat status;
    file.head_unread = false;
    if (stat(csv_name, &status) == 0 && !S_ISREG(status.st_mode)) {
        file.descriptor = open_special_file(csv_name);
    } else {
        // Read and write where the file allows it, so that a row torn by an earlier run is
        // seen.
        file.descriptor = open(csv_name, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (file.descriptor < 0 && errno == EACCES) {
            file.descriptor = open(csv_name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
            file.head_unread =
                file.descriptor >= 0 && fstat(file.descriptor, &status) == 0 && status.st_size > 0;
        }
    }
    file.rows_written = 0;
    file.rows_lost = 0;
    if (file.descriptor < 0) {
        return false;
    }
    file.descriptor = through_standard_stream(file.descriptor, report);
    return file.descriptor >= 0;
}

bool close_spreadsheet_file(spreadsheet_file& file) {
    const bool closed = close(file.descriptor) == 0;
    file.descriptor = -1;
    return closed;
}

bool append_csv_row(const bl_totals& totals, bool newer_format, log_time date,
                    spreadsheet_file& file, line_writer& out) {
    // The report goes out first: the spreadsheet file may be the standard output itself.
    out.flush_through();
    // The head line and the row in one text, so that both go in with one write.
    char text[1024];
    line_writer row(nullptr, text, sizeof text);
    row.text("date");
    for (const sheet_column& column : sheet_columns) {
        row.character(',').text(column.head);
    }
    row.character('\n');
    const std::size_t head_length = row.size();
    char day[32];
    const int day_length = std::snprintf(day, sizeof day, "%8.4f", serial_day(date));
    row.text(day, static_cast<std::size_t>(day_length));
    for (const sheet_column& column : sheet_columns) {
        row.character(',').decimal(row_total(totals, column.counter, newer_format));
    }
    row.character('\n');
    return append_under_lock(file, text, head_length, row.size());
}

void prepare_export() {
    std::signal(SIGXFSZ, SIG_IGN);
}

int castview_program::before_logs(line_writer& out, std::FILE* err) {
    if (export_name == nullptr) {
        return status_whole;
    }
    if (const char* refusal = export_refusal_of(export_name, logs)) {
        file_diagnostic(out, err, export_name, refusal);
        return status_failure;
    }
    prepare_export();
    if (!open_spreadsheet_file(export_name, spreadsheet, out.stream())) {
        file_error(out, err, export_name, errno);
        return status_failure;
    }
    // Asked again of the file that was opened: its name may have been given to a log since.
    if (const char* refusal = opened_export_refusal(spreadsheet, logs)) {
        close_spreadsheet_file(spreadsheet);
        file_diagnostic(out, err, export_name, refusal);
        return status_failure;
    }
    return status_whole;
}

int castview_program::after_log(const reader& log, const log_outcome& outcome,
                                const range_tally& tally, const char*, line_writer& out,
                                std::FILE* err) {
    // The totals row of a log with a record, read to its end: a row's date is that of a
    // record, the last read, or with a range, the last one in it.
    const bool exported =
        export_name != nullptr && outcome.end != log_end::read_error && tally.records > 0;
    // Once the reader of a pipe has left, no later row can reach it: they are counted, and
    // told once at the end.
    bool appended = true;
    if (exported && spreadsheet.rows_lost > 0) {
        ++spreadsheet.rows_lost;
        appended = false;
    } else if (exported) {
        appended = append_csv_row(totals, log.newer_format,
                                  limited ? tally.last_time : log.kept_log_time, spreadsheet, out);
        if (!appended && errno == EPIPE) {
            spreadsheet.rows_lost = 1;
        } else if (!appended) {
            file_error(out, err, export_name, errno);
        }
    }
    std::fill(totals, totals + count_of(totals), 0u);
    return appended ? status_whole : status_failure;
}

int castview_program::after_logs(line_writer& out, std::FILE* err) {
    int status = status_whole;
    if (spreadsheet.rows_lost > 0) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "%s (%ld %s lost)", std::strerror(EPIPE),
                      spreadsheet.rows_lost, spreadsheet.rows_lost == 1 ? "row" : "rows");
        file_diagnostic(out, err, export_name, reason);
        status = status_failure;
    }
    if (spreadsheet.descriptor >= 0 && !close_spreadsheet_file(spreadsheet)) {
        file_error(out, err, export_name, errno);
        return status_failure;
    }
    return status;
}
