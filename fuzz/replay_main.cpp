// SPDX-License-Identifier: MIT
// Runs a fuzz target over files and folders of inputs, without the fuzzer: each seed and each
// crash input found earlier becomes a regression test that runs under the sanitizers.
//   PROGRAM_replay PATH...    (a folder stands for every file in it; a missing one for none)
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<std::uint8_t> input;
    std::uint8_t chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        input.insert(input.end(), chunk, chunk + got);
    }
    std::fclose(file);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    std::printf("replayed %s (%zu bytes)\n", path.c_str(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    bool all_read = true;
    for (int i = 1; i < argc; ++i) {
        struct stat status;
        if (stat(argv[i], &status) != 0) {
            continue;  // no crash inputs kept: nothing to replay
        }
        if (!S_ISDIR(status.st_mode)) {
            all_read = replay_file(argv[i]) && all_read;
            ++replayed;
            continue;
        }
        DIR* folder = opendir(argv[i]);
        while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".gitkeep") {
                all_read = replay_file(std::string(argv[i]) + "/" + name) && all_read;
                ++replayed;
            }
        }
        if (folder != nullptr) {
            closedir(folder);
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return all_read ? 0 : 1;
}
