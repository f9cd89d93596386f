// SPDX-License-Identifier: MIT
#include "castview.h"

int main(int argc, char** argv) {
    static castview_state state;
    return castview_run(state, argc, argv, stdout, stderr);
}
