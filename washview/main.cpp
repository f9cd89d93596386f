// SPDX-License-Identifier: MIT
#include "washview.h"

int main(int argc, char** argv) {
    static washview_state state;
    return washview_run(state, argc, argv, stdout, stderr);
}
