// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// Runs the programs under test and collects their status and output for tests to compare. A run
// routine is called in this process on temporary streams, while a built program is forked and
// executed with its output sent to files in a temporary directory. Both paths end in stream_text,
// which reads the captured bytes back, and first_difference narrows a mismatch to one line. The
// pseudo-terminal helper instead gives a stream that behaves as a screen and gathers what arrives
// on its other side.
extern char** environ;

// Flushing first puts pending writes into the file before the position goes back to the start.
// Bytes are appended by count, so embedded zero bytes survive.
std::string stream_text(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char chunk[4096];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        text.append(chunk, count);
    }
    return text;
}

std::string first_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return "";
    }
    const auto differs = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
        expected.begin());
    // The line that holds the first byte that differs (npos + 1 is 0: the first line).
    const std::size_t start = differs == 0 ? 0 : expected.rfind('\n', differs - 1) + 1;
    const auto line_at = [start](const std::string& text) {
        return start >= text.size() ? std::string("(the end)")
                                    : text.substr(start, text.find('\n', start) - start);
    };
    const auto number = std::count(expected.begin(), expected.begin() + start, '\n') + 1;
    return "line " + std::to_string(number) + ": expected \"" + line_at(expected) + "\", got \"" +
           line_at(actual) + "\"";
}

run_result run_in_process(run_routine run, const std::vector<std::string>& args) {
    // The argument vector needs writable characters, so it points into this copy, which must stay
    // unchanged until the run returns.
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The run closes its standard output, as a program ends it: it gets a stream of its own
    // on a second descriptor of the file that is read back here.
    std::FILE* out_file = std::tmpfile();
    std::FILE* out = fdopen(dup(fileno(out_file)), "w");
    std::FILE* err = std::tmpfile();
    run_result result;
    result.status = run(static_cast<int>(words.size()), argv.data(), out, err);
    result.out = stream_text(out_file);
    result.err = stream_text(err);
    std::fclose(out_file);
    std::fclose(err);
    return result;
}

std::string read_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string text = stream_text(file);
    std::fclose(file);
    return text;
}

temp_dir::temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pacsat-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

temp_dir::~temp_dir() {
    // With an error code, a failed removal is reported there instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string temp_dir::file(const std::string& name, const std::string& bytes) const {
    const std::string file_path = path_of(name);
    std::FILE* file = std::fopen(file_path.c_str(), "wb");
    // Closing is checked too, because buffered bytes may first fail to reach the file there.
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        throw std::runtime_error("cannot write " + file_path);
    }
    return file_path;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& stdout_path) {
    program_setup setup;
    setup.stdout_path = stdout_path;
    return run_program_as(program, args, setup);
}

namespace {

constexpr long most_written_by_a_run = 256L << 20;
constexpr unsigned most_seconds_of_a_run = 120;

}  // namespace

run_result run_program_as(const std::string& program, const std::vector<std::string>& args,
                          const program_setup& setup) {
    // Lives until the return, so the captured files are read before its destructor removes them.
    temp_dir capture;
    const std::string out_path =
        setup.stdout_path.empty() ? capture.path_of("out") : setup.stdout_path;
    const std::string err_path = capture.path_of("err");
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if ((setup.stdin_from_pipe && pipe(input) != 0) ||
        (setup.stdout_closed_pipe && pipe(output) != 0)) {
        throw std::runtime_error("cannot make a pipe");
    }
    if (setup.stdout_closed_pipe) {
        // Nobody reads, from before the program starts: its first write meets a closed pipe.
        close(output[0]);
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot start " + program);
    }
    if (child == 0) {
        if (setup.stdin_from_pipe) {
            dup2(input[0], 0);
            close(input[0]);
            // The child must drop its copy of the write end, or its standard input would never
            // reach end of file.
            close(input[1]);
        } else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        if (setup.stdout_closed_pipe) {
            dup2(output[1], 1);
            close(output[1]);
        } else {
            const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
        }
        if (setup.stderr_into_stdout) {
            // Copies descriptor 1 as it is now, so standard output must be redirected first.
            dup2(1, 2);
        } else {
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
        }
        // An ignored signal stays ignored across execve, and this process may have ignored SIGPIPE
        // in an earlier run.
        signal(SIGPIPE, SIG_DFL);
        // A program that runs away neither fills the disk nor outlives its test: its files
        // are bounded (SIGXFSZ ends it past the bound; under a test's own bound, the write
        // fails instead), and so is its time.
        const long file_size_limit =
            setup.file_size_limit >= 0 ? setup.file_size_limit : most_written_by_a_run;
        if (setup.file_size_limit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
        }
        const rlimit size_limit = {static_cast<rlim_t>(file_size_limit),
                                   static_cast<rlim_t>(file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        // The alarm stays pending across execve; when it ends the program, the status is minus
        // SIGALRM.
        alarm(most_seconds_of_a_run);
        execve(program.c_str(), argv.data(), environ);
        // Reached only when execve fails. _exit leaves the stdio buffers inherited from the parent
        // unflushed, so their text isn't written twice.
        _exit(127);
    }
    if (setup.stdout_closed_pipe) {
        close(output[1]);
    }
    if (setup.stdin_from_pipe) {
        // With this copy gone, a write fails once the child has no read end open, rather than
        // blocking on a full pipe.
        close(input[0]);
        // The child may stop reading early; a closed pipe must not end the test.
        signal(SIGPIPE, SIG_IGN);
        std::size_t written = 0;
        // A write may take only part of the bytes, so the loop resumes after those accepted. The
        // child's output goes to files or a closed pipe, so it can't stall on output this process
        // has yet to read.
        while (written < setup.stdin_bytes.size()) {
            const ssize_t count = write(input[1], setup.stdin_bytes.data() + written,
                                        setup.stdin_bytes.size() - written);
            if (count <= 0) {
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        // Ends the child's input; it must come before waitpid, or a child reading to the end would
        // wait for ever.
        close(input[1]);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);

    run_result result;
    // An exit with 2 gives 2; an end by signal 9 gives -9.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    result.out = setup.stdout_path.empty() && !setup.stdout_closed_pipe ? read_file(out_path) : "";
    result.err = setup.stderr_into_stdout ? "" : read_file(err_path);
    return result;
}

pseudo_terminal::pseudo_terminal() {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const int screen = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
    if (screen < 0) {
        throw std::runtime_error("no pseudo-terminal screen");
    }
    termios attributes;
    tcgetattr(screen, &attributes);
    // Raw mode turns off output processing, so a newline isn't turned into a carriage return and
    // newline.
    cfmakeraw(&attributes);
    tcsetattr(screen, TCSANOW, &attributes);
    // The stream now owns the descriptor, and closing it closes the screen side.
    screen_ = fdopen(screen, "w");
}

pseudo_terminal::~pseudo_terminal() {
    std::fclose(screen_);
    close(terminal_);
}

std::string pseudo_terminal::shown() {
    std::string text;
    pollfd ready = {terminal_, POLLIN, 0};
    // The first poll waits up to 10 s, the later ones 100 ms, so the text is complete once the
    // terminal stays quiet that long. Bytes still in the screen stream's buffer haven't arrived
    // and aren't seen.
    for (int wait = 10000; poll(&ready, 1, wait) == 1; wait = 100) {
        char bytes[4096];
        const ssize_t count = read(terminal_, bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        text.append(bytes, static_cast<std::size_t>(count));
    }
    return text;
}
