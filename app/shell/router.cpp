#include "app/shell/router.h"

#include <stdexcept>

#include "app/shell/compact_json.h"

namespace tv {

namespace {

Reply resolved(const Json& value) {
    try {
        return {true, value.dump()};
    } catch (const Json::exception& e) {
        return {false, compact_json(e.what())};
    }
}

Reply rejected(const AppError& error) {
    return {false, error_reply_text(error)};
}

// Hands the first answer of a call to its responder and drops any later one, so a call is
// answered exactly once even when a handler fails after answering.
Responder respond_once(Responder respond) {
    auto pending = std::make_shared<std::atomic<bool>>(true);
    auto shared = std::make_shared<Responder>(std::move(respond));
    return [pending, shared](Reply reply) {
        if (pending->exchange(false)) (*shared)(std::move(reply));
    };
}

Done done_for(Responder once) {
    return [once = std::move(once)](Result<Json> outcome) {
        once(outcome ? resolved(*outcome) : rejected(outcome.error()));
    };
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

Router::Router(Runtime& runtime) : runtime_(runtime) {}

void Router::bind(std::string_view name, AsyncHandler handler, TextHandler text_handler) {
    auto command = commands_.find(name);
    if (command != commands_.end()) {
        throw std::logic_error("command bound twice: " + std::string(name));
    }
    for (const CommandSpec& spec : command_table()) {
        if (spec.name == name) {
            commands_.emplace(std::string(name),
                              std::make_shared<const Command>(
                                  Command{spec, std::move(handler), std::move(text_handler)}));
            return;
        }
    }
    throw std::logic_error("command not in the table: " + std::string(name));
}

void Router::handle(std::string_view name, Handler handler) {
    bind(name, [handler = std::move(handler)](const CommandContext& context, Args args, Done done) {
        done(handler(context, args));
    });
}

void Router::handle_async(std::string_view name, AsyncHandler handler) {
    bind(name, std::move(handler));
}

void Router::handle_json_text(std::string_view name, TextHandler handler) {
    bind(name, {}, std::move(handler));
}

void Router::add(CommandSpec spec, AsyncHandler handler) {
    std::string name(spec.name);
    auto command =
        std::make_shared<const Command>(Command{std::move(spec), std::move(handler), {}});
    if (!commands_.emplace(name, std::move(command)).second) {
        throw std::logic_error("command bound twice: " + name);
    }
}

void Router::manage(std::shared_ptr<AppState> state) {
    state_.store(std::move(state));
}

void Router::set_app(AppHandle* app) {
    app_.store(app);
}

bool Router::dispatch_invoke(std::string_view name, CallBody&& body, Responder&& respond) {
    auto found = commands_.find(name);
    if (found == commands_.end()) return false;
    std::shared_ptr<const Command> command = found->second;
    std::shared_ptr<AppState> state = state_.load();
    AppHandle* app = app_.load();
    if (command->spec.runs == Runs::Inline) {
        run(runtime_, *command, std::move(state), app, body, std::move(respond));
    } else {
        runtime_.spawn([&runtime = runtime_, command = std::move(command), state = std::move(state),
                        app, body = std::move(body), respond = std::move(respond)]() mutable {
            run(runtime, *command, std::move(state), app, body, std::move(respond));
        });
    }
    return true;
}

void Router::invoke(std::string_view name, CallBody body, Responder respond) {
    if (!dispatch_invoke(name, std::move(body), std::move(respond))) {
        respond({false, compact_json(command_not_found_text(name))});
    }
}

void Router::run(Runtime& runtime, const Command& command, std::shared_ptr<AppState> state,
                 AppHandle* app, const CallBody& body, Responder respond) {
    Responder once = respond_once(std::move(respond));
    Done done = done_for(once);
    const CommandSpec& spec = command.spec;
    CommandContext context{runtime, nullptr, nullptr};
    if (spec.injected & kInjectState) {
        if (!state) {
            return done(AppError::internal("state not managed for field `state` on command `" +
                                           std::string(spec.name) +
                                           "`. You must call `.manage()` before using this "
                                           "command"));
        }
        context.state = std::move(state);
    }
    if (spec.injected & kInjectApp) context.app = app;
    auto args = extract_args(spec.name, spec.args, body);
    if (!args) return done(std::move(args).error());
    try {
        if (!command.text_handler) return command.handler(context, std::move(args).value(), done);
        auto text = command.text_handler(context, args.value());
        once(text ? Reply{true, std::move(text).value()} : rejected(text.error()));
    } catch (...) {
        // The call is still answered once; locks the handler held are poisoned by now.
        done(AppError::internal(
            failure_message(std::current_exception()).value_or("unknown panic")));
    }
}

}  // namespace tv
