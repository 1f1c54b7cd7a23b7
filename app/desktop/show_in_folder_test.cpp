#include "app/desktop/show_in_folder.h"

#include <gio/gio.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace tv {
namespace {

using Strings = std::vector<std::string>;

constexpr char kFileManagerXml[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

// A session bus of the test's own, named by DBUS_SESSION_BUS_ADDRESS while it lives.
class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512] = {};
        if (out && std::fgets(line, sizeof line, out))
            address_ = std::string(line, std::strcspn(line, "\n"));
        if (out && std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
        if (out) ::pclose(out);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateSessionBus() {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    const std::string& address() const { return address_; }

  private:
    std::string address_;
    int pid_ = 0;
};

// A file manager on the bus that records the items it is asked to show.
class FakeFileManager {
  public:
    explicit FakeFileManager(const std::string& address) {
        std::promise<void> ready;
        thread_ = std::thread([this, address, &ready] { serve(address, ready); });
        ready.get_future().wait();
    }
    ~FakeFileManager() {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    Strings shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    void serve(const std::string& address, std::promise<void>& ready) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, false);
        auto flags =
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags,
                                                                      nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const char*, const char*, const char*, const char*,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
                auto* manager = static_cast<FakeFileManager*>(self);
                GVariantIter* uris = nullptr;
                const char* startup = nullptr;
                g_variant_get(parameters, "(as&s)", &uris, &startup);
                const char* uri = nullptr;
                {
                    std::lock_guard lock(manager->mutex_);
                    while (g_variant_iter_next(uris, "&s", &uri)) manager->shown_.push_back(uri);
                }
                g_variant_iter_free(uris);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr,
            nullptr,
            {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (owned) g_variant_unref(owned);
        ready.set_value();
        g_main_loop_run(loop_);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(node);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    Strings shown_;
};

struct Opened {
    Strings folders;
    std::function<Result<void>(const std::string&)> opener() {
        return [this](const std::string& folder) -> Result<void> {
            folders.push_back(folder);
            return {};
        };
    }
};

TEST(ShowItemInFolder, AsksTheFileManagerOnTheSessionBus) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    FakeFileManager manager(bus.address());
    Opened opened;
    ASSERT_TRUE(show_item_in_folder("/tmp/a b/c & d.pgn", opened.opener()));
    EXPECT_EQ(manager.shown(), Strings{"file:///tmp/a%20b/c%20&%20d.pgn"});
    EXPECT_TRUE(opened.folders.empty());
}

TEST(ShowItemInFolder, OpensTheFolderWithoutAFileManager) {
    Opened opened;
    {
        PrivateSessionBus bus;
        ASSERT_FALSE(bus.address().empty());
        ASSERT_TRUE(show_item_in_folder("/tmp/a b/c.pgn", opened.opener()));
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    ASSERT_TRUE(show_item_in_folder("/srv/x.pgn", opened.opener()));
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(opened.folders, (Strings{"/tmp/a b", "/srv"}));
}

TEST(FileUriForPath, TakesRelativePathsFromTheWorkingFolder) {
    EXPECT_EQ(file_uri_for_path("/a/100% b#?.txt"), "file:///a/100%25%20b%23%3F.txt");
    EXPECT_EQ(file_uri_for_path("rel.txt"),
              file_uri_for_path(std::filesystem::current_path() / "rel.txt"));
}

}  // namespace
}  // namespace tv
