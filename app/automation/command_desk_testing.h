// A desk test whose commands run on a router of their own, calling them as the interface does.
#pragma once

#include <memory>
#include <string_view>

#include "app/shell/router_testing.h"
#include "app/testing/desk_fixture.h"

namespace tv {

class CommandDesk : public testdata::OnDesk {
  protected:
    // The commands leave the state alone, yet the router hands one to every call.
    CommandDesk() : runtime_(1), router_(runtime_) {
        router_.manage(
            std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{}));
    }
    Reply call(std::string_view name, Json options) {
        return invoke_and_wait(router_, name, {{"options", std::move(options)}});
    }
    Runtime runtime_;
    Router router_;
};

}  // namespace tv
