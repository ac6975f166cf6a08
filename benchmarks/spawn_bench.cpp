// The cost of starting a program: posix_spawn to its exit, timed run after
// run, for one program or for two by turns (so that both see the same
// machine), with the medians and their ratio.
//
//   spawn_bench [--runs N] [--out FILE] PROGRAM [ARGS...] [--vs PROGRAM [ARGS...]]
//
// Standard output goes to FILE (default /dev/null), standard input is
// /dev/null. A run that does not end with status 0 stops the benchmark.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<std::string> words;  // the program first
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "spawn_bench: %s\nusage: spawn_bench [--runs N] [--out FILE] PROGRAM [ARGS...] "
                         "[--vs PROGRAM [ARGS...]]\n",
                 why);
    std::exit(2);
}

// One run: spawned, waited for; its seconds from the spawn to the end.
double RunOnce(const Command& command, const std::string& out) {
    std::vector<char*> argv;
    for (const std::string& word : command.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "spawn_bench: cannot start %s: %s\n", argv[0], std::strerror(error));
        std::exit(1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "spawn_bench: %s did not end with status 0\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const Command& command, const std::vector<double>& times) {
    std::string line;
    for (const std::string& word : command.words) line += (line.empty() ? "" : " ") + word;
    std::printf("%-60s median %8.1f us  min %8.1f us  (%zu runs)\n", line.c_str(), Median(times) * 1e6,
                *std::min_element(times.begin(), times.end()) * 1e6, times.size());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    std::string out = "/dev/null";
    std::vector<Command> commands(1);
    int i = 1;
    for (; i < argc && commands[0].words.empty(); ++i) {
        const std::string word = argv[i];
        if (word == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (word == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            commands[0].words.push_back(word);
        }
    }
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vs") == 0) {
            commands.emplace_back();
        } else {
            commands.back().words.push_back(argv[i]);
        }
    }
    if (runs < 1) Usage("--runs needs a number from 1 up");
    for (const Command& command : commands) {
        if (command.words.empty()) Usage("no program given");
    }
    // One run of each first, not counted: the page cache and the loader's
    // caches warm.
    for (const Command& command : commands) RunOnce(command, out);
    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) times[c].push_back(RunOnce(commands[c], out));
    }
    for (std::size_t c = 0; c < commands.size(); ++c) Report(commands[c], times[c]);
    for (std::size_t c = 1; c < commands.size(); ++c) {
        std::printf("ratio of medians, first / program %zu: %.2f\n", c + 1, Median(times[0]) / Median(times[c]));
    }
    return 0;
}
