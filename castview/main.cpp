// SPDX-License-Identifier: MIT
#include "castview.h"

int main(int argc, char** argv) {
    // A stdout flush that fails after this returns can't change the exit status.
    return castview_run(argc, argv, stdout, stderr);
}
