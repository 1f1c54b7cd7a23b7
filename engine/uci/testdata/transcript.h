#pragma once

// Transcripts of the engine executable: the lines it prints for the lines it is fed.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/uci/testdata/run_program.h"

namespace jq_testing {

using Lines = std::vector<std::string>;

inline Lines split_lines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A path of this test program's own in the tests' scratch folder.
inline std::string scratch_path(const std::string& name) {
    std::filesystem::create_directories(JQ_TEST_SCRATCH);
    return (std::filesystem::path(JQ_TEST_SCRATCH) / (name + "-" + std::to_string(getpid())))
        .string();
}

// A copy of the engine in a folder of its own, with `default_net` (when given) as the default net
// beside it; removed with this object.
class EngineCopy {
  public:
    explicit EngineCopy(const std::string& name, const std::string& default_net = "") {
        std::filesystem::create_directories(dir_ = scratch_path(name));
        exe_ = (dir_ / "dravonix").string();
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(JQ_DRAVONIX, exe_, overwrite);
        if (!default_net.empty()) {
            std::filesystem::copy_file(default_net, dir_ / "dravonix-20261030.nnue", overwrite);
        }
    }
    ~EngineCopy() { std::filesystem::remove_all(dir_); }
    EngineCopy(const EngineCopy&) = delete;
    EngineCopy& operator=(const EngineCopy&) = delete;

    const std::string& exe() const { return exe_; }

  private:
    std::filesystem::path dir_;
    std::string exe_;
};

// A copy of the engine alone in a folder of its own, where no net file is found.
inline const std::string& netless_engine() {
    static const EngineCopy copy("netless");
    return copy.exe();
}

inline std::string folder_of(const std::string& exe) {
    return std::filesystem::path(exe).parent_path().string();
}

// One run of the engine executable (the build's, beside its default net, unless another is given),
// started in the folder of the executable unless another is given.
class EngineRun {
  public:
    EngineRun& program(std::string exe) {
        exe_ = std::move(exe);
        return *this;
    }
    EngineRun& arguments(std::vector<std::string> args) {
        args_ = std::move(args);
        return *this;
    }
    EngineRun& environment(Environment env) {
        env_ = std::move(env);
        return *this;
    }
    EngineRun& working_folder(std::string dir) {
        cwd_ = std::move(dir);
        return *this;
    }

    // Everything printed, banner included.
    ProgramRun run(const std::string& input) const {
        return run_program(exe_, args_, input, env_, cwd_.empty() ? folder_of(exe_) : cwd_);
    }
    // The lines printed on standard output after the two banner lines.
    Lines replies(const std::string& input) const {
        Lines lines = split_lines(run(input).out);
        lines.erase(lines.begin(), lines.begin() + std::min<size_t>(2, lines.size()));
        return lines;
    }

  private:
    std::string exe_ = JQ_DRAVONIX;
    std::vector<std::string> args_;
    Environment env_;
    std::string cwd_;
};

}  // namespace jq_testing
