// The application as the zintraradio program runs it, with a stage set first in its own process,
// where a launch test cannot reach from outside:
//   held-application quit <gates>            once it has begun to quit, it stops before it stops
//                                            playback, finishes recordings and saves;
//   held-application busy <gates>            its main thread stops after the first frame;
//   held-application bus-behind <gates>      as busy, and the thread that reads its session bus
//                                            stops at the signal HoldBusThread of the interface
//                                            org.zintraradio.HeldApplication, before it reads on;
//   held-application display-behind <gates>  as busy, and Qt's thread that reads the X connection
//                                            stops with the next key press it reads, before Qt
//                                            has it;
//   held-application no-answer-thread        the thread that answers later launches cannot start;
//   held-application holder-guard <ms>       a later launch waits for the running one as the
//                                            program does for minutes, for <ms> milliseconds;
//   held-application saves-held              the radio library is written only as it quits: the
//                                            save that follows a change never falls due.
// A hold writes <gates>/held and goes on once <gates>/go exists; a later launch's request to the
// answer thread writes <gates>/asked. A reading thread held behind writes <gates>/behind and goes
// on once <gates>/catch-up exists, which the main thread writes once its round trip through that
// connection is on its way: the question to the bus, which the held thread itself writes
// (bus-behind), or the marker sent on the X connection (display-behind). Either comes back only
// behind the held quit. Nothing else lets the thread go, so a decision that waits for no round
// trip is made with the quit unread.
#include "ZazidEvoz/platform/FaultInjection.hpp"
#include "shell/AppEntry.hpp"
#include "state/AppRuntime.hpp"
#include "state/Scheduler.hpp"

#include <QDBusConnection>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>
#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(ZintraRadioPlugin)

namespace fs = std::filesystem;
namespace platform = ZazidEvoz::platform;

namespace {

void note(const fs::path& file) {
    std::ofstream{file};
}

void holdUntil(const fs::path& gate) {
    while (!fs::exists(gate))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void holdUntilLetGo(const fs::path& gates) {
    note(gates / "held");
    holdUntil(gates / "go");
}

// Set before the stage is armed; read by the reading threads it holds.
fs::path behindGates;
std::atomic<bool> displayReaderArmed = false;

void holdBehind() {
    note(behindGates / "behind");
    holdUntil(behindGates / "catch-up");
}

DBusHandlerResult holdBusThread(DBusConnection*, DBusMessage* message, void*) {
    if (!dbus_message_is_signal(message, "org.zintraradio.HeldApplication", "HoldBusThread"))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    holdBehind();
    return DBUS_HANDLER_RESULT_HANDLED;
}

// The running application's scheduler, but for the library's save after a change, which waits for
// ever: what is saved is what the quit saves.
class SavesHeld final : public ZintraRadio::Scheduler {
public:
    double now() const override { return system_->now(); }
    ZintraRadio::Date date() const override { return system_->date(); }
    std::shared_ptr<ZintraRadio::ScheduledCall> schedule(double seconds,
                                                         std::function<void()> work) override {
        if (seconds == ZintraRadio::AppModel::saveDelay)
            return std::make_shared<Never>();
        return system_->schedule(seconds, std::move(work));
    }

private:
    struct Never final : ZintraRadio::ScheduledCall {
        bool cancelled = false;
        void cancel() override { cancelled = true; }
        bool isPending() const override { return !cancelled; }
    };
    std::shared_ptr<ZintraRadio::Scheduler> system_ = ZintraRadio::Scheduler::system();
};

int usage() {
    std::fputs("usage: held-application quit|busy|bus-behind|display-behind <gates> | no-answer-thread | "
               "holder-guard <milliseconds> | saves-held\n",
               stderr);
    return 2;
}

xcb_generic_event_t* readByQt(xcb_generic_event_t* event) {
    if (event != nullptr && (event->response_type & 0x7f) == XCB_KEY_PRESS &&
        displayReaderArmed.exchange(false))
        holdBehind();
    return event;
}

using EventReader = xcb_generic_event_t* (*)(xcb_connection_t*);
EventReader libxcbs(const char* name) {
    return reinterpret_cast<EventReader>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Qt's X reader thread takes every event it reads through these two, which the program exports:
// they come before libxcb's own and hand each event on.
extern "C" xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* connection) {
    static const EventReader next = libxcbs("xcb_wait_for_event");
    return readByQt(next(connection));
}
extern "C" xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* connection) {
    static const EventReader next = libxcbs("xcb_poll_for_queued_event");
    return readByQt(next(connection));
}

int main(int argc, char** argv) {
    const std::string_view stage = argc > 1 ? argv[1] : "";
    const std::string_view argument = argc > 2 ? argv[2] : "";
    ZintraRadio::EntryOptions options;
    if (stage == "holder-guard") {
        int milliseconds = 0;
        if (std::from_chars(argument.data(), argument.data() + argument.size(), milliseconds).ec !=
            std::errc())
            return usage();
        options.holderGuard = std::chrono::milliseconds(milliseconds);
        return ZintraRadio::runApplication(1, argv, options);
    }
    if (stage == "saves-held") {
        ZintraRadio::AppModel::Options model;
        model.scheduler = std::make_shared<SavesHeld>();
        ZintraRadio::AppRuntime::configure(std::move(model));
        return ZintraRadio::runApplication(1, argv, options);
    }
    const fs::path gates = argument;
    if (stage == "quit" && !gates.empty()) {
        platform::FaultInjection::onPassing(platform::TestPoint::ShutDown,
                                            [gates] { holdUntilLetGo(gates); });
    } else if ((stage == "busy" || stage == "bus-behind" || stage == "display-behind") && !gates.empty()) {
        behindGates = gates;
        options.firstFrame = [gates, stage](QQuickWindow&) {
            if (stage == "bus-behind")
                ::dbus_connection_add_filter(
                    static_cast<DBusConnection*>(QDBusConnection::sessionBus().internalPointer()),
                    holdBusThread, nullptr, nullptr);
            if (stage == "display-behind")
                displayReaderArmed = true;
            holdUntilLetGo(gates);
        };
        // The held thread reads on once the round trip through it is on its way, not earlier.
        const auto catchUp = [gates] { note(gates / "catch-up"); };
        if (stage == "bus-behind")
            platform::FaultInjection::onPassing(platform::TestPoint::BusQuestionSent, catchUp);
        if (stage == "display-behind")
            platform::FaultInjection::onPassing(platform::TestPoint::DisplayMarkerSent, catchUp);
    } else if (stage == "no-answer-thread") {
        platform::FaultInjection::failNth(platform::Seam::ThreadStart, 1);
    } else {
        return usage();
    }
    if (!gates.empty())
        platform::FaultInjection::onPassing(platform::TestPoint::LaunchRequest,
                                            [gates] { note(gates / "asked"); });
    return ZintraRadio::runApplication(1, argv, options);
}
