#include "app/automation/template_request.h"

#include <string_view>

#include "app/shell/base64.h"

namespace tv {

namespace {

std::string element(std::size_t index) {
    return "templateImages[" + std::to_string(index) + "]";
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* string_member(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

Result<TemplateSource> parse_image_template(const Json& item, std::size_t index) {
    const std::string* name = string_member(item, "name");
    if (!name) return AppError::bad_request(element(index) + " 缺少 name");
    const std::string* text = string_member(item, "base64");
    if (!text) return AppError::bad_request(element(index) + " 缺少 base64");
    auto bytes = base64_decode(*text);
    if (!bytes) {
        return AppError::bad_request(element(index) + " base64 无效: " + bytes.error().text());
    }
    auto image =
        decode_image({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!image) {
        return AppError::bad_request(element(index) + " 图片解码失败: " + image.error().text());
    }
    auto region = parse_match_region(member(item, "region"), index);
    if (!region) return std::move(region).error();
    return ImageTemplate{*name, std::make_shared<const DecodedImage>(std::move(*image)), *region};
}

}  // namespace

Result<std::optional<MatchRegion>> parse_match_region(const Json* region, std::size_t index) {
    if (!region) return std::optional<MatchRegion>();
    MatchRegion result;
    const std::pair<const char*, double*> fields[] = {{"x", &result.x},
                                                      {"y", &result.y},
                                                      {"w", &result.w},
                                                      {"h", &result.h},
                                                      {"baseWidth", &result.base_width},
                                                      {"baseHeight", &result.base_height}};
    for (auto [key, out] : fields) {
        const Json* value = member(*region, key);
        if (!value || !value->is_number()) {
            return AppError::bad_request(element(index) + ".region 缺少 " + key);
        }
        *out = value->get<double>();
    }
    if (result.w <= 0 || result.h <= 0 || result.base_width <= 0 || result.base_height <= 0) {
        return std::optional<MatchRegion>();
    }
    return std::optional<MatchRegion>(result);
}

Result<std::vector<TemplateSource>> parse_template_args(const Json& options) {
    std::vector<TemplateSource> templates;
    if (const Json* images = member(options, "templateImages"); images && images->is_array()) {
        for (std::size_t i = 0; i < images->size(); ++i) {
            auto source = parse_image_template((*images)[i], i);
            if (!source) return std::move(source).error();
            templates.push_back(std::move(*source));
        }
        return templates;
    }
    if (const Json* paths = member(options, "templatePaths"); paths && paths->is_array()) {
        for (std::size_t i = 0; i < paths->size(); ++i) {
            const Json& path = (*paths)[i];
            if (!path.is_string()) {
                return AppError::bad_request("templatePaths[" + std::to_string(i) + "] 不是字符串");
            }
            templates.push_back(PathTemplate{path.get<std::string>()});
        }
        return templates;
    }
    return AppError::bad_request("缺少 templateImages 或 templatePaths 参数");
}

std::optional<std::string> template_scheme_id(const Json& options) {
    if (const std::string* id = string_member(options, "schemeId")) return *id;
    return std::nullopt;
}

}  // namespace tv
