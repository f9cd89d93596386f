// SPDX-License-Identifier: MIT
// washview: the SEU log report, one line per memory upset.
#pragma once

#include <cstdio>

#include "line_writer.h"
#include "log_input.h"
#include "log_time.h"
#include "record_output.h"
#include "summary.h"

// Exit statuses of washview's positional command line.
enum washview_status : int {
    washview_ok = 0,
    washview_write_error = 253,
    washview_cannot_open = 254,  // also a read fault of the log
    washview_usage = 255,
};

class seu_summary;

// How one log is reported: the format, the columns of machine records and the log's name; or
// the summary that its records go to instead.
struct seu_report {
    output_format format = output_format::text;
    record_output* columns = nullptr;
    const char* file = "";
    time_range range;                             // the records reported, by their log time
    summary_run<seu_summary>* summary = nullptr;  // with --summary
};

// The record loop: reads one SEU log from its stream and hands each record to the printer of
// the report's format (the text report under its head, JSON or CSV); gives how the log ended.
log_outcome read_seu_log(std::FILE* log, seu_report& report, line_writer& out);

// Names the columns of machine records.
void name_seu_columns(record_output& columns);

// The whole program: command line, head, one line per record; returns the exit status.
int washview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
