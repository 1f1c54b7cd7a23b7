#include "app/engine_host/engine_output.h"

#include <cerrno>
#include <thread>
#include <utility>

#include "app/config/url_decode.h"
#include "app/engine_host/engine_log.h"

namespace tv {

namespace {

constexpr std::size_t kReadBuffer = 8192;

bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where to cut a piece of at most `limit` bytes without splitting a character: before the lead
// byte of a character that `limit` would cut through.
std::size_t piece_end(std::string_view text, std::size_t limit) {
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && continuation_byte(text[cut]); ++back) --cut;
    return continuation_byte(text[cut]) || cut == 0 ? limit : cut;
}

void read_lines(UniqueFd pipe, const std::shared_ptr<EngineOutputSink>& sink,
                std::string_view prefix) {
    EngineLineSplitter splitter([&](std::string line) {
        std::lock_guard lock(sink->mutex);
        sink->deliver(std::string(prefix) + line);
    });
    char buffer[kReadBuffer];
    for (;;) {
        ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        splitter.push({buffer, static_cast<std::size_t>(n)});
    }
    splitter.finish();
}

}  // namespace

void EngineLineSplitter::push(std::string_view bytes) {
    pending_.append(bytes);
    std::size_t start = 0;
    for (;;) {
        std::string_view rest = std::string_view(pending_).substr(start);
        std::size_t feed = rest.find('\n');
        if (feed == std::string_view::npos) {
            if (rest.size() <= kMaxEngineLine) break;
            std::size_t end = piece_end(rest, kMaxEngineLine);
            line_(utf8_lossy(rest.substr(0, end)));
            start += end;
            continue;
        }
        std::string_view line = rest.substr(0, feed);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line_(utf8_lossy(line));
        start += feed + 1;
    }
    pending_.erase(0, start);
}

void EngineLineSplitter::finish() {
    if (!pending_.empty()) line_(utf8_lossy(std::exchange(pending_, {})));
}

void engine_stdout_reader(UniqueFd pipe, std::shared_ptr<EngineOutputSink> sink) {
    read_lines(std::move(pipe), sink, "");
    std::lock_guard lock(sink->mutex);
    sink->deliver(std::string(kOutputClosedLine));
}

void engine_stderr_reader(UniqueFd pipe, std::shared_ptr<EngineOutputSink> sink) {
    read_lines(std::move(pipe), sink, kStderrPrefix);
}

void start_engine_readers(UniqueFd out, UniqueFd err, std::shared_ptr<EngineOutputSink> sink) {
    std::thread(engine_stdout_reader, std::move(out), sink).detach();
    std::thread(engine_stderr_reader, std::move(err), std::move(sink)).detach();
}

void emit_engine_output(AppHandle& app, const std::string& line) {
    if (!line.starts_with("info ")) engine_log("OUT " + line);
    (void)app.emit("engine-output", Json{{"line", line}});
}

}  // namespace tv
