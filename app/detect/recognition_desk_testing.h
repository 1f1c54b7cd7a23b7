// Detection commands against fake game clients on a private X server and the fake recognition
// service with scripted answers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/detect/board_picker.h"
#include "app/detect/frame_commands.h"
#include "app/detect/frame_recognition.h"
#include "app/detect/remote_detect.h"
#include "app/net/testing/test_certificates.h"
#include "app/shell/router_testing.h"
#include "app/testing/fake_recognition_service.h"
#include "app/testing/jpeg_file.h"

// Last: the X headers it brings define None, a name of the test server.
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv {

class RecognitionDesk : public testdata::OnDesk {
  protected:
    RecognitionDesk() : runtime_(2), router_(runtime_) {
        VisionSettings settings;
        settings.base_url = service_.base_url();
        settings.vision_key = service_.key();
        settings.http.ca_file = tv::testdata::test_certificates().ca_file;
        auto built = build_vision_client(settings);
        EXPECT_TRUE(built);
        state_ = std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{});
        state_->detect.state = std::make_shared<DetectState>(std::move(*built));
        router_.manage(state_);
        register_frame_commands(router_);
        register_recognition_commands(router_);
        register_board_picker_commands(router_);
    }
    Reply call(std::string_view name, Json params) {
        return invoke_and_wait(router_, name, {{"params", std::move(params)}});
    }
    Json result(std::string_view name, Json params) {
        return invoke_result(router_, name, {{"params", std::move(params)}});
    }
    // The service's next answer: `data` under code 0.
    void answer(Json data) {
        service_.answer(
            tv::testdata::TestResponse::json(Json{{"code", 0}, {"data", std::move(data)}}.dump()));
    }
    // The image of the service's last request.
    testdata::DecodedJpeg last_image() const {
        auto requests = service_.requests();
        if (requests.empty()) return {};
        const std::string& image = requests.back().image;
        return testdata::decode_jpeg(std::vector<std::uint8_t>(image.begin(), image.end()));
    }
    DetectState& detect() { return *state_->detect.state; }
    SharedFrame cached_frame() const {
        return state_->detect.state->latest_frame.read(
            [](const std::optional<CachedFrame>& cached) {
                return cached ? cached->frame : nullptr;
            });
    }

    tv::testdata::FakeRecognitionService service_;
    Runtime runtime_;
    Router router_;
    std::shared_ptr<AppState> state_;
};

}  // namespace tv
