// The routing of the interface's named commands: the command table, the binding of each family's
// handlers to their rows, and the entry point that runs one call and answers it exactly once.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/app_handle.h"
#include "app/shell/app_state.h"
#include "app/shell/command_args.h"
#include "app/shell/runtime.h"

namespace tv {

enum class Runs { Task, Inline };

// The parameters the shell supplies to a handler, never read from the body.
enum Injected : unsigned { kInjectNone = 0, kInjectState = 1, kInjectApp = 2 };

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    unsigned injected = kInjectNone;
    Runs runs = Runs::Task;
};

// The application's command table, in the order of its rows.
const std::vector<CommandSpec>& command_table();

// What a handler receives besides its arguments. `state` and `app` are set only when the row
// injects them.
struct CommandContext {
    Runtime& runtime;
    std::shared_ptr<AppState> state;
    AppHandle* app = nullptr;
};

// A handler's outcome; a handler with nothing to return gives a null Json.
using Done = std::function<void(Result<Json>)>;
// A handler that finishes later (timers, asynchronous locks) and calls `done` exactly once.
using AsyncHandler = std::function<void(const CommandContext&, Args, Done)>;
// A handler that finishes on the thread that runs it.
using Handler = std::function<Result<Json>(const CommandContext&, const Args&)>;
// A handler whose answer is JSON text it wrote itself: for a result whose members must keep an
// order other than the byte order of their keys.
using TextHandler = std::function<Result<std::string>(const CommandContext&, const Args&)>;

// The answer to one call: resolved with the compact JSON text of the result, or rejected with the
// JSON text of the failure (always a JSON string).
struct Reply {
    bool ok;
    std::string json;
};
using Responder = std::function<void(Reply)>;

// "Command " + name + " not found": the rejection of a name the router does not handle.
std::string command_not_found_text(std::string_view name);

class Router {
  public:
    explicit Router(Runtime& runtime);

    // Binds the handler of a row of the command table; each family binds its own rows. Binding a
    // name outside the table, or binding one twice, is a programming error (std::logic_error).
    void handle(std::string_view name, Handler handler);
    void handle_async(std::string_view name, AsyncHandler handler);
    void handle_json_text(std::string_view name, TextHandler handler);
    // Adds a command that is not in the table, with its own row (tests).
    void add(CommandSpec spec, AsyncHandler handler);

    // The injected parameters; both are set by the set-up step before the first call.
    void manage(std::shared_ptr<AppState> state);
    void set_app(AppHandle* app);

    // The routing entry point. For a name with a bound handler it takes the call, answers it
    // through `respond` (inline rows before returning, task rows later from a worker thread) and
    // returns true. Any other name, a row whose family is not built included, is left untouched
    // and false is returned: the caller rejects it with command_not_found_text.
    bool dispatch_invoke(std::string_view name, CallBody&& body, Responder&& respond);
    // dispatch_invoke, answering names it does not handle with command_not_found_text itself.
    void invoke(std::string_view name, CallBody body, Responder respond);

  private:
    struct Command {
        CommandSpec spec;
        AsyncHandler handler;
        TextHandler text_handler;  // set instead of `handler`
    };
    void bind(std::string_view name, AsyncHandler handler, TextHandler text_handler = {});
    // A call holds its command and injected parameters, so it needs nothing of the router once
    // it has been handed to the runtime.
    static void run(Runtime& runtime, const Command& command, std::shared_ptr<AppState> state,
                    AppHandle* app, const CallBody& body, Responder respond);

    Runtime& runtime_;
    std::map<std::string, std::shared_ptr<const Command>, std::less<>> commands_;
    std::atomic<std::shared_ptr<AppState>> state_;
    std::atomic<AppHandle*> app_{nullptr};
};

}  // namespace tv
