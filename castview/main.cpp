#include "castview.h"
#include "program_io.h"

int main(int argc, char** argv) {
    static castview_state state;
    buffer_standard_output();
    return castview_run(state, argc, argv, stdout, stderr);
}
