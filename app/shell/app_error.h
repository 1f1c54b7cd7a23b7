// The one error type of the application: a kind naming the area of the failure and the message
// the user sees. Only the message ever reaches the interface.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace tv {

enum class ErrorKind {
    Io,
    Engine,
    Storage,
    Detect,
    BadRequest,
    Screenshot,
    Internal,
    Http,
    Automation,
    Sqlite,
};

// "Io", "Engine", ... as written in the debug form.
std::string_view error_kind_name(ErrorKind kind);

struct AppError {
    ErrorKind kind;
    std::string message;

    static AppError io(std::string message) { return {ErrorKind::Io, std::move(message)}; }
    static AppError engine(std::string message) { return {ErrorKind::Engine, std::move(message)}; }
    static AppError storage(std::string message) {
        return {ErrorKind::Storage, std::move(message)};
    }
    static AppError detect(std::string message) { return {ErrorKind::Detect, std::move(message)}; }
    static AppError bad_request(std::string message) {
        return {ErrorKind::BadRequest, std::move(message)};
    }
    static AppError screenshot(std::string message) {
        return {ErrorKind::Screenshot, std::move(message)};
    }
    static AppError internal(std::string message) {
        return {ErrorKind::Internal, std::move(message)};
    }
    static AppError http(std::string message) { return {ErrorKind::Http, std::move(message)}; }
    static AppError automation(std::string message) {
        return {ErrorKind::Automation, std::move(message)};
    }
    static AppError sqlite(std::string message) { return {ErrorKind::Sqlite, std::move(message)}; }

    // The text form: the message alone, whatever the kind.
    const std::string& text() const { return message; }
    // The debug form: Kind("escaped message").
    std::string debug() const;

    bool operator==(const AppError&) const = default;
};

// The serialised form is a JSON string holding the text form, never an object.
void to_json(nlohmann::json& j, const AppError& error);

// The compact JSON text of an error as a command reply: the message as a JSON string. Should the
// writer refuse the message (invalid UTF-8), the writer's own error text is sent instead.
std::string error_reply_text(const AppError& error);

// The system's description of an errno code as file operations report it:
// "No such file or directory (os error 2)".
std::string os_error_text(int code);

// The text a thrown value carries (a std::exception, a std::string or a C string), if any.
std::optional<std::string> failure_message(std::exception_ptr failure);

// A value or an AppError. Result<void> carries only the outcome.
template <class T>
class [[nodiscard]] Result {
  public:
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, AppError> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(AppError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const AppError& error() const& { return std::get<1>(state_); }
    AppError&& error() && { return std::get<1>(std::move(state_)); }

  private:
    std::variant<T, AppError> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(AppError error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const AppError& error() const& { return error_; }
    AppError&& error() && { return std::move(error_); }

  private:
    AppError error_{ErrorKind::Internal, {}};
    bool failed_ = false;
};

}  // namespace tv
