// SPDX-License-Identifier: MIT
// The fuzz input as a log: a stream over the input's bytes in memory, and a report writer
// without a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "line_writer.h"
#include "record_output.h"
#include "summary.h"

// A stream that reads the input's bytes; closed with std::fclose.
std::FILE* input_stream(const std::uint8_t* data, std::size_t size);

// Runs one record loop over the input with a writer that gathers into a buffer of its own
// (what does not fit is dropped, as nothing is written out).
template <class Loop>
void decode_and_print(const std::uint8_t* data, std::size_t size, Loop loop) {
    static char buffer[report_buffer_size];
    std::FILE* log = input_stream(data, size);
    line_writer out(nullptr, buffer, sizeof buffer);
    loop(log, out);
    std::fclose(log);
}

// The standard error of a fuzz run: its messages are not read.
std::FILE* discarded_messages();

// A summary of days, each with its log's rows and those of all logs.
inline const summary_request day_summary = {true, true, false};

// The three formats of a record loop.
constexpr output_format every_format[] = {output_format::text, output_format::json,
                                          output_format::csv};
