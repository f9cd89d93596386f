// SPDX-License-Identifier: MIT
#include "sessview.h"

int main(int argc, char** argv) {
    static sessview_state state;
    return sessview_run(state, argc, argv, stdout, stderr);
}
