#include "app/updates/update_json.h"

#include "app/shell/json_reader.h"

namespace tv {

Result<std::optional<UpdateOffer>> fetch_update_offer(const HttpGet& request,
                                                      const UpdateJsonTexts& texts) {
    HttpBody got = http_get_body(request, UINT64_MAX, [](const HttpHead& head) {
        return head.status >= 200 && head.status <= 299 ? BodyAction::Read : BodyAction::Stop;
    });
    const HttpExchange& exchange = got.exchange;
    if (!exchange.head) {
        return AppError::io(std::string(texts.send_failed) + exchange.failure.value_or(""));
    }
    if (exchange.head->status < 200 || exchange.head->status > 299) {
        return std::optional<UpdateOffer>();
    }
    if (exchange.failure) {
        return AppError::io(std::string(texts.parse_failed) + *exchange.failure);
    }
    auto parsed = parse_json(got.body);
    if (!parsed) return AppError::io(std::string(texts.parse_failed) + parsed.error().message);
    const Json& answer = *parsed;
    if (!answer.is_object()) return std::optional<UpdateOffer>();
    auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return std::optional<UpdateOffer>();
    return std::optional<UpdateOffer>(
        {*data, text_member(*data, "version"), text_member(*data, "downloadUrl")});
}

std::string text_member(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace tv
