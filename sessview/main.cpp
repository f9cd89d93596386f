#include "program_io.h"
#include "sessview.h"

int main(int argc, char** argv) {
    static sessview_state state;
    buffer_standard_output();
    return sessview_run(state, argc, argv, stdout, stderr);
}
