#include "program_io.h"
#include "washview.h"

int main(int argc, char** argv) {
    static washview_state state;
    buffer_standard_output();
    return washview_run(state, argc, argv, stdout, stderr);
}
