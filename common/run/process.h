// SPDX-License-Identifier: MIT
// The process of a program: its standard descriptors and the report's stream set up before
// any word is read, and the command line its words call for.
#pragma once

#include <cstdio>

#include "output/line_writer.h"

// For a run that exports: a closed pipe on standard output must not cost a row, so it is made
// a write error like any other instead of ending the run (SIGPIPE ignored).
void export_through_closed_pipe();

// The positional command line of two words in the wrong order (PROG WORD LOG: a first word
// that names no file, a second that names a log), told to a person: when standard error is a
// terminal, "PROG: the WHAT follows the log: PROG LOG WORD", after all the run said.
void hint_word_order(line_writer& out, std::FILE* err, int argc, char** argv, const char* what);

// A program's two command lines, each given the run's report writer on standard output.
using command_line_run = int (*)(int argc, char** argv, line_writer& out, std::FILE* err);

// The whole program: the option command line when the words call for it (its status, or 2 for
// a write error), else the positional one, which settles its own status.
int run_command_lines(const char* name, command_line_run positional, command_line_run options,
                      int argc, char** argv, std::FILE* stream, std::FILE* err);
