#include "app/engine_host/engine_probe.h"

#include <thread>

#include "app/engine_host/engine_config.h"
#include "app/engine_host/engine_info.h"
#include "app/engine_host/engine_process.h"
#include "app/shell/unicode_space.h"

namespace tv {

namespace {

constexpr int kProbeStopMs = 3000;

Json probe_result(const EngineInfo& info, const std::string& protocol) {
    auto or_null = [](const std::optional<std::string>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    Json options = Json::array();
    for (const EngineOption& option : info.options) {
        options.push_back(serialize_engine_option(option));
    }
    return Json{{"author", or_null(info.author)},
                {"name", or_null(info.name)},
                {"options", std::move(options)},
                {"protocol", protocol}};
}

}  // namespace

void ProbeLineBuffer::push_engine_line(std::string line) {
    if (trim_unicode_space(line) == token_) acknowledged_ = true;
    if (lines_.size() >= kProbeLineCap || kept_bytes_ + line.size() > kProbeByteCap) return;
    kept_bytes_ += line.size();
    lines_.push_back(std::move(line));
}

std::optional<Json> probe_engine(const std::string& protocol, const std::filesystem::path& path,
                                 const ProbeTimings& timings) {
    auto buffer = std::make_shared<ProbeLineBuffer>(protocol == "ucci" ? "ucciok" : "uciok");
    auto launched = launch_engine_process(path, {}, kBelowNormalNice, buffer, protocol);
    if (!launched) return std::nullopt;
    EngineProcess& process = **launched;
    if (!engine_handshake(process)) return std::nullopt;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::lock_guard lock(buffer->mutex);
            if (buffer->acknowledged()) {
                EngineInfo info = parse_engine_info(buffer->lines());
                stop_engine_process(process, kProbeStopMs);
                return probe_result(info, protocol);
            }
        }
        if (std::chrono::steady_clock::now() - start > timings.wait) {
            stop_engine_process(process, kProbeStopMs);
            return std::nullopt;
        }
        std::this_thread::sleep_for(timings.poll);
    }
}

Result<Json> probe_engine_protocol(const std::string& path, const ProbeTimings& timings) {
    if (!engine_file_exists(path)) return AppError::engine("引擎文件不存在: " + path);
    for (const char* protocol : {"uci", "ucci"}) {
        if (auto result = probe_engine(protocol, path, timings)) return *result;
    }
    return AppError::engine("无法识别引擎协议");
}

void register_engine_probe_command(Router& router) {
    router.handle(
        "engine_probe", [](const CommandContext& context, const Args& args) -> Result<Json> {
            const std::string& path = args.get<std::string>("path");
            auto probed =
                context.runtime.run_blocking([&path] { return probe_engine_protocol(path); });
            if (!probed) {
                return AppError::engine("引擎探测任务失败: " + probed.error().text());
            }
            return std::move(probed).value();
        });
}

}  // namespace tv
