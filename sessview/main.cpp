// SPDX-License-Identifier: MIT
#include "sessview.h"

// Passes the command line and standard streams to sessview_run, whose result becomes the exit
// status.
int main(int argc, char** argv) {
    return sessview_run(argc, argv, stdout, stderr);
}
