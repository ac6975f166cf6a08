// Helpers for the mojifont tests: temporary directories, files, and running
// a built program with both of its output streams captured.
#pragma once

#include <string>
#include <vector>

namespace mojifont_test {

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs program (argv[0] is the program itself) in cwd (empty: the current
// directory) with a minimal environment plus env (NAME=VALUE entries).
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd = "", const std::vector<std::string>& env = {});

}  // namespace mojifont_test
