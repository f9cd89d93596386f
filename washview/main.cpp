// SPDX-License-Identifier: MIT
#include "washview.h"

// Runs washview_run on the process's standard streams and returns its status.
int main(int argc, char** argv) {
    return washview_run(argc, argv, stdout, stderr);
}
