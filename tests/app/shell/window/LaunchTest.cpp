// The real application as a separate process: a second launch with the same support folder
// hands over and ends, also while the first one is busy starting or stopped, and the first
// window comes forward; a launch while the first one quits waits and runs once it has ended;
// SIGTERM while playing and recording ends in order (a finished MP3, a saved library, no child
// left), and so does an X server that goes away under it; the icon export runs without any
// display, and without one a normal start says so in one line.
#include "AppRunKit.hpp"
#include "ZazidEvoz/catalogue/LibraryStore.hpp"
#include "ZazidEvoz/platform/FaultInjection.hpp"
#include "ZazidEvoz/platform/Process.hpp"
#include "kit/IconArtist.hpp"
#include "shell/SingleInstance.hpp"
#include "support/Media.hpp"
#include "support/Sandbox.hpp"
#include "support/StreamServer.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <thread>
#include <xcb/xcb.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace platform = ZazidEvoz::platform;

namespace {

struct Launch {
    fs::path support = ZazidEvoz::testkit::makeTemporaryFolder("support");
    fs::path music = ZazidEvoz::testkit::makeTemporaryFolder("music");
    platform::Environment environment = applicationEnvironment(support, music);

    Launch() { environment["QT_QPA_PLATFORM"] = "offscreen"; }

    platform::Process start(const std::string& workingDirectory = {}) const {
        return run({applicationProgram().string()}, platform::StreamMode::Inherit, workingDirectory);
    }
    // The application with a stage set in its own process: held/HeldApplication.cpp names them.
    platform::Process startHeld(std::vector<std::string> stage,
                                platform::StreamMode error = platform::StreamMode::Inherit) const {
        stage.insert(stage.begin(), ZINTRARADIO_HELD_APPLICATION);
        return run(std::move(stage), error);
    }

    // The library holds one station at `url`, which the application plays and records from
    // its start, for 1.5 s.
    void recordOnStart(const std::string& url) {
        ZazidEvoz::Station station;
        station.name = "Local Test FM";
        station.url = url;
        ZazidEvoz::LibraryStore(support).save(
            ZazidEvoz::LibrarySnapshot({station}, {}, {}, {}, std::nullopt, 0.5f, "zintra"));
        environment["ZINTRARADIO_AUTOPLAY"] = "local test";
        environment["ZINTRARADIO_RECORD"] = "1.5";
    }

    // The running application answers on its socket.
    bool answering() const {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName(QString::fromStdString(support.string())));
        return socket.waitForConnected(200);
    }

private:
    platform::Process run(std::vector<std::string> arguments, platform::StreamMode error,
                          const std::string& workingDirectory = {}) const {
        platform::ProcessOptions options(std::move(arguments));
        options.environment = environment;
        options.output = platform::StreamMode::Null;
        options.error = error;
        options.workingDirectory = workingDirectory;
        return platform::Process::start(options);
    }
};

// The files by which a held application (held/HeldApplication.cpp) tells where it is and the
// test lets it go on.
struct Gates {
    fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("gates");

    bool held() const { return fs::exists(folder / "held"); }
    bool asked() const { return fs::exists(folder / "asked"); }
    // A thread that reads the bus or the display is held, what came after its hold unread.
    bool behind() const { return fs::exists(folder / "behind"); }
    void letGo() const { std::ofstream{folder / "go"}; }
};

// Whether process `pid` has a thread named `name`: the application's engine names its threads,
// and has them once the application runs, its handlers of the quit signals in place.
bool hasThread(pid_t pid, const std::string& name) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name)
            return true;
    }
    return false;
}

// Whether signal `number` is still on its way to process `pid`: pending for the process or one
// of its threads, its handler not yet run.
bool signalPending(pid_t pid, int number) {
    const unsigned long long bit = 1ULL << (number - 1);
    const auto pendingIn = [bit](const fs::path& status, const std::string& field) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(field))
                return (std::stoull(line.substr(field.size()), nullptr, 16) & bit) != 0;
        return false;
    };
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    if (pendingIn(process / "status", "ShdPnd:"))
        return true;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(process / "task", error))
        if (pendingIn(task.path() / "status", "SigPnd:"))
            return true;
    return false;
}

// What a process writes on its error stream, gathered while it runs.
class ErrorText {
public:
    explicit ErrorText(platform::Process& process)
        : process_(process), reader_([this, fd = process.errorFd()] {
              char buffer[4096];
              for (ssize_t got; (got = platform::readRetrying(fd, buffer, sizeof buffer)) > 0;) {
                  std::lock_guard lock(mutex_);
                  text_.append(buffer, static_cast<std::size_t>(got));
              }
          }) {}
    ~ErrorText() { all(); }
    ErrorText(const ErrorText&) = delete;
    ErrorText& operator=(const ErrorText&) = delete;

    // What it has written until now.
    std::string soFar() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // All of it: ends the process if it still runs.
    const std::string& all() {
        if (reader_.joinable()) {
            if (!process_.isReaped())
                process_.kill();
            reader_.join();
        }
        return text_;
    }

private:
    platform::Process& process_;
    mutable std::mutex mutex_;
    std::string text_; // guarded by mutex_ while the reader runs
    std::thread reader_;
};

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = hangGuard) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Waits for `process` to end for as long as it works: the hang guard starts anew while the
// process uses processor time, so that real work a busy machine stretches past the guard (the
// icon export under the sanitizers, a shutdown that finishes a recording) is not taken for a hang.
std::optional<platform::ExitStatus> endOfWork(platform::Process& process) {
    for (std::chrono::nanoseconds used = process.processorTime();;) {
        if (auto status = process.waitFor(hangGuard))
            return status;
        const std::chrono::nanoseconds now = process.processorTime();
        if (now <= used)
            return std::nullopt;
        used = now;
    }
}

// Asks a launch to quit (SIGTERM) once it runs the application, and whether it then ends in
// order. Before that, the signal would meet a launch that has no handler for it yet.
testing::AssertionResult quitsInOrder(platform::Process& process) {
    if (!waitFor([&] { return hasThread(process.pid(), "ZR output") || process.waitFor(0ms).has_value(); }))
        return testing::AssertionFailure() << "the application never ran";
    if (const auto early = process.waitFor(0ms))
        return testing::AssertionFailure() << "it ended before it was asked to: " << early->shellStatus();
    ::kill(process.pid(), SIGTERM);
    const auto status = endOfWork(process);
    if (!status)
        return testing::AssertionFailure() << "it did not end";
    if (!status->succeeded())
        return testing::AssertionFailure() << status->shellStatus();
    return testing::AssertionSuccess();
}

// The top-level windows of the test's X display as the X server stacks them: what a user sees
// in front. There is no window manager: a window the application raises goes on top itself.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (usable())
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool usable() const { return xcb_connection_has_error(connection_) == 0; }

    // The shown top-level windows, bottom to top.
    std::vector<xcb_window_t> shown() {
        std::vector<xcb_window_t> windows;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree == nullptr)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                windows.push_back(children[i]);
            std::free(attributes);
        }
        std::free(tree);
        return windows;
    }
    xcb_window_t front() {
        const auto windows = shown();
        return windows.empty() ? xcb_window_t(XCB_WINDOW_NONE) : windows.back();
    }
    // The shown window of the process `pid` (by the _NET_WM_PID it sets), if there is one.
    xcb_window_t shownWindowOf(pid_t pid) {
        for (xcb_window_t window : shown())
            if (ownerOf(window) == pid)
                return window;
        return XCB_WINDOW_NONE;
    }
    // Ctrl+Q pressed and let go on `window`, as the keyboard sends it to the window with the
    // keyboard; the X server has sent it on when this returns.
    void pressCtrlQ(xcb_window_t window) {
        const xcb_keycode_t q = keycodeOf(0x71); // XK_q
        ASSERT_NE(q, 0);
        for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = q;
            key.time = XCB_CURRENT_TIME;
            key.root = root_;
            key.event = window;
            key.child = XCB_WINDOW_NONE;
            key.state = XCB_MOD_MASK_CONTROL;
            key.same_screen = 1;
            // No mask: the event goes to the client that made the window.
            xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    // A plain window of the test's own, shown in front of the others.
    xcb_window_t cover() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1280, 900, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }

private:
    xcb_keycode_t keycodeOf(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection_,
            xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (mapping == nullptr)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t found = 0;
        for (int code = 0; code < count && found == 0; ++code)
            if (symbols[code * mapping->keysyms_per_keycode] == symbol)
                found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
        std::free(mapping);
        return found;
    }
    pid_t ownerOf(xcb_window_t window) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 11, "_NET_WM_PID"), nullptr);
        if (atom == nullptr)
            return 0;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::free(atom);
        pid_t pid = 0;
        if (property != nullptr && xcb_get_property_value_length(property) == 4)
            pid = static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(property)));
        std::free(property);
        return pid;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

QByteArray fileHash(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

} // namespace

TEST(Launch, ASecondLaunchWithTheSameFolderHandsOverAndEnds) {
    Launch first;
    auto running = first.start();
    ASSERT_TRUE(waitFor([&] { return first.answering(); }));

    auto second = first.start();
    const auto ended = second.waitFor(hangGuard);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->succeeded()) << ended->shellStatus();
    // Only to show that the first one runs on.
    EXPECT_FALSE(running.waitFor(500ms).has_value());

    // Another folder is another application.
    Launch other;
    auto independent = other.start();
    ASSERT_TRUE(waitFor([&] { return other.answering(); }));
    // Only to show that it runs on, handed over to nobody.
    EXPECT_FALSE(independent.waitFor(200ms).has_value());
    EXPECT_TRUE(quitsInOrder(running));
    EXPECT_TRUE(quitsInOrder(independent));
}

TEST(Launch, ASecondLaunchWaitsForAFirstOneThatIsStoppedAndBringsItsWindowForward) {
    Display display;
    ASSERT_TRUE(display.usable());
    Launch first;
    first.environment.erase("QT_QPA_PLATFORM"); // on the test's display, where windows stack
    auto running = first.start();
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] {
        window = display.shownWindowOf(running.pid());
        return window != XCB_WINDOW_NONE && first.answering();
    }));
    const xcb_window_t cover = display.cover();
    ASSERT_TRUE(waitFor([&] { return display.front() == cover; }));

    // The first one is stopped, as a machine busy on every core may hold it, for longer than
    // a launch once waited for its answer: the second one waits, since the first one lives.
    // The wait only shows that it does not give up.
    ASSERT_EQ(::kill(running.pid(), SIGSTOP), 0);
    auto second = first.start();
    const auto early = second.waitFor(8s);
    ASSERT_EQ(::kill(running.pid(), SIGCONT), 0);
    EXPECT_FALSE(early.has_value()) << "gave up on a first one that lives: " << early->shellStatus();

    const auto ended = early ? early : second.waitFor(hangGuard);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->succeeded()) << ended->shellStatus();
    EXPECT_TRUE(waitFor([&] { return display.front() == window; })) << "the first window comes forward";
    EXPECT_EQ(display.shownWindowOf(running.pid()), window);
    EXPECT_TRUE(quitsInOrder(running));
}

// A launch made while the first one is busy for longer than the launch's guard against a hang
// (minutes in the program, a second here) says so, and waits on for the first one, whose window
// then comes forward for it.
TEST(Launch, ALaunchThatWaitsPastItsGuardForABusyFirstOneSaysSoAndBringsItsWindowForward) {
    Display display;
    ASSERT_TRUE(display.usable());
    Launch launch;
    launch.environment.erase("QT_QPA_PLATFORM"); // on the test's display, where windows stack
    const Gates gates;
    auto first = launch.startHeld({"busy", gates.folder.string()});
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] {
        window = display.shownWindowOf(first.pid());
        return window != XCB_WINDOW_NONE && launch.answering() && gates.held();
    }));
    const xcb_window_t cover = display.cover();
    ASSERT_TRUE(waitFor([&] { return display.front() == cover; }));

    auto second = launch.startHeld({"holder-guard", "1000"}, platform::StreamMode::Pipe);
    ErrorText said(second);
    const std::string busy = "ZintraRadio: another ZintraRadio holds " + launch.support.string() +
                             " and is busy: waiting for it to answer\n";
    ASSERT_TRUE(waitFor([&] { return said.soFar().find(busy) != std::string::npos || second.waitFor(0ms); }));
    const auto early = second.waitFor(0ms);
    ASSERT_FALSE(early.has_value()) << "gave up on a first one that lives: " << early->shellStatus() << "\n"
                                    << said.all();

    gates.letGo();
    const auto ended = second.waitFor(hangGuard);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->succeeded()) << ended->shellStatus();
    EXPECT_TRUE(waitFor([&] { return display.front() == window; })) << "the first window comes forward";
    EXPECT_EQ(said.all().find(busy), said.all().rfind(busy)) << "said more than once:\n" << said.all();
    EXPECT_TRUE(quitsInOrder(first));
}

TEST(Launch, ASecondLaunchWaitingForAFirstOneThatDiesTakesOver) {
    Launch first;
    auto dying = first.start();
    ASSERT_TRUE(waitFor([&] { return first.answering(); }));
    ASSERT_EQ(::kill(dying.pid(), SIGSTOP), 0);
    // While the first one lives the second one waits (the wait only shows that it does not give
    // up); once the first one dies, the lock is the second's.
    auto second = first.start();
    const auto early = second.waitFor(3s);
    EXPECT_FALSE(early.has_value()) << "gave up on a first one that lives: " << early->shellStatus();

    ::kill(dying.pid(), SIGKILL);
    ASSERT_TRUE(dying.waitFor(hangGuard).has_value());
    // The second one runs the application now, and answers in its place.
    ASSERT_TRUE(waitFor([&] { return first.answering() || second.waitFor(0ms).has_value(); }));
    ASSERT_FALSE(second.waitFor(0ms).has_value());
    EXPECT_TRUE(quitsInOrder(second));
}

TEST(Launch, AFirstOneStillStartingAnswersOnceItsMainThreadTakesTheRequestAndShowsItsWindowLater) {
    // This process holds the folder, and its main thread takes requests only while the test
    // pumps its events, the way the first one's does once it has loaded its window.
    Launch launch;
    SingleInstance first(QString::fromStdString(launch.support.string()));
    ASSERT_EQ(first.role(), SingleInstance::Role::First);
    ASSERT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    auto second = launch.start();
    std::optional<platform::ExitStatus> ended;
    ASSERT_TRUE(pumpUntil([&] { return (ended = second.waitFor(0ms)).has_value(); }));
    EXPECT_TRUE(ended->succeeded()) << ended->shellStatus();

    // The request was taken before there was a window to show: the window is shown as soon as
    // there is one, once.
    int shown = 0;
    first.setShowWindow([&shown] { ++shown; });
    EXPECT_EQ(shown, 1);
    // A later request goes to it directly, before its launch has the answer.
    auto third = launch.start();
    ASSERT_TRUE(pumpUntil([&] { return (ended = third.waitFor(0ms)).has_value(); }));
    EXPECT_TRUE(ended->succeeded()) << ended->shellStatus();
    EXPECT_EQ(shown, 2);
}

// A request that the main thread has not come to when the first one takes no more (its quit has
// begun, its instance goes) is told that the window is going: the launch waits for the lock and
// then runs. Here the test's main thread holds the folder and never takes the request.
TEST(Launch, ARequestTheMainThreadNeverTookWaitsForTheLockAndRuns) {
    for (const bool quitBegins : {true, false}) {
        SCOPED_TRACE(quitBegins ? "a quit begins" : "the instance goes");
        Launch launch;
        auto first = std::make_unique<SingleInstance>(QString::fromStdString(launch.support.string()));
        ASSERT_EQ(first->role(), SingleInstance::Role::First);
        std::atomic<bool> asked = false;
        platform::FaultInjection::onPassing(platform::TestPoint::LaunchRequest, [&asked] { asked = true; });
        auto second = launch.start();
        ASSERT_TRUE(waitFor([&] { return asked.load() || second.waitFor(0ms).has_value(); }));
        if (quitBegins)
            first->quitBegins();
        first.reset();
        platform::FaultInjection::reset();

        ASSERT_TRUE(waitFor([&] { return launch.answering() || second.waitFor(0ms).has_value(); }));
        const auto early = second.waitFor(0ms);
        ASSERT_FALSE(early.has_value()) << "the launch ended with nothing running: " << early->shellStatus();
        EXPECT_TRUE(quitsInOrder(second));
    }
}

// A launch made while the first one quits: the first one is held where it quits, the launch asks
// it, and once the first one has ended the launch runs. Each case is a test of its own, with a
// time-out of its own.
struct QuitCase {
    const char* name;
    const char* stage; // where the first one is held: see held/HeldApplication.cpp
    bool records;
    // mprisRouted: the Quit is sent, and the bus has routed it once it answers the sender.
    enum class Ask { signal, mpris, mprisRouted, ctrlQ } ask;
};
void PrintTo(const QuitCase& test, std::ostream* out) {
    *out << test.name;
}
class LaunchWhileQuitting : public testing::TestWithParam<QuitCase> {};

// The media player name that process `pid` holds on the session bus, once it has one.
QString mediaPlayerOf(QDBusConnection& bus, pid_t pid) {
    QString player;
    waitFor([&] {
        for (const QString& name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith(QLatin1String("org.mpris.MediaPlayer2.ZintraRadio")) &&
                bus.interface()->servicePid(name).value() == static_cast<uint>(pid))
                player = name;
        return !player.isEmpty();
    });
    return player;
}

QDBusMessage mprisQuit(const QString& player) {
    return QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                          QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
}

TEST_P(LaunchWhileQuitting, WaitsForTheFirstOneToEndAndThenRuns) {
    const QuitCase& test = GetParam();
    Display display;
    ASSERT_TRUE(display.usable());
    ZazidEvoz::testkit::StreamServer radio;
    radio.addStream("/live", toneStation());
    radio.start();
    Launch launch;
    launch.environment.erase("QT_QPA_PLATFORM"); // windows on the test's display
    if (test.records)
        launch.recordOnStart(radio.url("/live"));
    const Gates gates;
    auto first = launch.startHeld({test.stage, gates.folder.string()});
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] {
        window = display.shownWindowOf(first.pid());
        return window != XCB_WINDOW_NONE && launch.answering();
    }));
    if (test.records) {
        ASSERT_TRUE(waitFor([&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(launch.music / "Recordings", error))
                if (entry.path().extension() == ".mp3" && fs::file_size(entry.path(), error) > 0)
                    return true;
            return false;
        })) << "nothing recorded";
    }
    // Every stage but "quit" holds its main thread after the first frame.
    if (std::string_view(test.stage) != "quit") {
        ASSERT_TRUE(waitFor([&] { return gates.held(); }));
    }

    switch (test.ask) {
    case QuitCase::Ask::signal:
        ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
        // Its handler has run before the launch asks.
        ASSERT_TRUE(waitFor([&] { return !signalPending(first.pid(), SIGTERM); }));
        break;
    case QuitCase::Ask::mpris: {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString player = mediaPlayerOf(bus, first.pid());
        ASSERT_FALSE(player.isEmpty());
        ASSERT_TRUE(bus.send(mprisQuit(player)));
        // Its bus connection reads messages in order and answers a ping itself, busy main
        // thread or not: once the ping is answered, the Quit waits for the main thread.
        const QDBusMessage ping =
            bus.call(QDBusMessage::createMethodCall(player, QStringLiteral("/"),
                                                    QStringLiteral("org.freedesktop.DBus.Peer"),
                                                    QStringLiteral("Ping")),
                     QDBus::Block, hangGuardMilliseconds);
        ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
        break;
    }
    case QuitCase::Ask::mprisRouted: {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString player = mediaPlayerOf(bus, first.pid());
        ASSERT_FALSE(player.isEmpty());
        // Its bus thread stops here, and reads nothing the bus sends it after this.
        ASSERT_TRUE(bus.send(QDBusMessage::createTargetedSignal(
            player, QStringLiteral("/"), QStringLiteral("org.zintraradio.HeldApplication"),
            QStringLiteral("HoldBusThread"))));
        ASSERT_TRUE(waitFor([&] { return gates.behind(); }));
        ASSERT_TRUE(bus.send(mprisQuit(player)));
        // The bus takes our messages in order: once it answers this, it has routed the Quit.
        const QDBusMessage id =
            bus.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                     QDBus::Block, hangGuardMilliseconds);
        ASSERT_EQ(id.type(), QDBusMessage::ReplyMessage) << id.errorMessage().toStdString();
        break;
    }
    case QuitCase::Ask::ctrlQ:
        // The key waits in the first one's queue long before its held main thread goes on,
        // which is only once the launch has asked.
        display.pressCtrlQ(window);
        break;
    }
    ASSERT_TRUE(waitFor([&] { return gates.held(); }));
    // A stage that holds a reading thread holds it with the quit unread.
    if (std::string_view(test.stage).ends_with("-behind")) {
        ASSERT_TRUE(waitFor([&] { return gates.behind(); }));
    }

    // It has begun to quit: the launch asks it, and is no longer handed its window.
    auto second = launch.start();
    ASSERT_TRUE(waitFor([&] { return gates.asked() || second.waitFor(0ms).has_value(); }));
    gates.letGo();
    // A launch handed the window that goes ends while the first one still runs.
    std::optional<platform::ExitStatus> handed;
    ASSERT_TRUE(waitFor(
        [&] { return first.waitFor(0ms).has_value() || (handed = second.waitFor(0ms)).has_value(); }));
    ASSERT_FALSE(handed.has_value()) << "the launch ended while the first one still ran: "
                                     << handed->shellStatus();
    const auto firstEnded = first.waitFor(hangGuard);
    ASSERT_TRUE(firstEnded.has_value());
    EXPECT_TRUE(firstEnded->succeeded()) << firstEnded->shellStatus();

    // The launch has taken the folder over: its window is up and it answers in its place.
    ASSERT_TRUE(waitFor([&] {
        return (display.shownWindowOf(second.pid()) != XCB_WINDOW_NONE && launch.answering()) ||
               second.waitFor(0ms).has_value();
    }));
    const auto early = second.waitFor(0ms);
    ASSERT_FALSE(early.has_value()) << "the launch ended with nothing running: " << early->shellStatus();
    EXPECT_TRUE(quitsInOrder(second));
}

INSTANTIATE_TEST_SUITE_P(
    Launch, LaunchWhileQuitting,
    testing::Values(
        QuitCase{"IdleQuitBySigtermHeldInItsShutdown", "quit", false, QuitCase::Ask::signal},
        QuitCase{"RecordingAStationQuitOverMprisHeldInItsShutdown", "quit", true, QuitCase::Ask::mpris},
        // Its event loop has not come to the quit yet when the launch asks.
        QuitCase{"BusyWhenSigtermCame", "busy", false, QuitCase::Ask::signal},
        QuitCase{"BusyWhenMprisQuitCame", "busy", false, QuitCase::Ask::mpris},
        QuitCase{"BusyWhenCtrlQCame", "busy", false, QuitCase::Ask::ctrlQ},
        // The quit has reached it, but the thread that reads its bus or its display is behind
        // when the launch asks: it reads on only once the first one has sent the round trip on
        // that connection, and without one the request is decided with the quit unread.
        QuitCase{"BusyWhenMprisQuitCameUnreadByItsBusThread", "bus-behind", false,
                 QuitCase::Ask::mprisRouted},
        QuitCase{"BusyWhenCtrlQCameUnreadByItsDisplayThread", "display-behind", false, QuitCase::Ask::ctrlQ}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST(Launch, AFirstOneWhoseAnswerThreadCannotStartSaysSoAndRuns) {
    Launch launch;
    auto app = launch.startHeld({"no-answer-thread"}, platform::StreamMode::Pipe);
    ErrorText said(app);
    const std::string cannotAnswer = "ZintraRadio: cannot start the thread that answers later launches\n";
    ASSERT_TRUE(
        waitFor([&] { return said.soFar().find(cannotAnswer) != std::string::npos || app.waitFor(0ms); }));

    // A later launch cannot ask it: it gives up once its guard has passed (a second here), and
    // says so. Nothing comes forward for it later, since nothing took its request.
    auto later = launch.startHeld({"holder-guard", "1000"}, platform::StreamMode::Pipe);
    ErrorText laterSaid(later);
    const auto ended = later.waitFor(hangGuard);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->shellStatus(), 1);
    EXPECT_NE(laterSaid.all().find("ZintraRadio: another ZintraRadio holds " + launch.support.string() +
                                   " but does not answer\n"),
              std::string::npos)
        << laterSaid.all();

    EXPECT_TRUE(quitsInOrder(app));
    EXPECT_NE(said.all().find(cannotAnswer), std::string::npos) << said.all();
}

namespace {

// A local station that names its song.
struct TitledStation {
    ZazidEvoz::testkit::StreamServer radio;

    TitledStation() {
        radio.addStream("/live", toneStation());
        radio.setTitle("/live", "Artist Two - Song Two");
        radio.start();
    }
    std::string url() { return radio.url("/live"); }
};

// The MP3 files recorded into the music folder of `launch`.
std::vector<fs::path> recordingsOf(const Launch& launch) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(launch.music / "Recordings", error))
        if (entry.path().extension() == ".mp3")
            files.push_back(entry.path());
    return files;
}

// A recording of `launch` once one has grown past its first seconds; none when `app` ends first.
fs::path grownRecording(const Launch& launch, platform::Process& app) {
    fs::path grown;
    waitFor([&] {
        std::error_code error;
        for (const fs::path& file : recordingsOf(launch))
            if (fs::file_size(file, error) > 40000)
                grown = file;
        return !grown.empty() || app.waitFor(0ms).has_value();
    });
    return grown;
}

} // namespace

TEST(Launch, SigtermWhilePlayingAndRecordingFinishesTheRecordingAndSaves) {
    // Orphans would come to us instead of init, so a leftover ffmpeg is seen.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TitledStation radio;
    Launch launch;
    launch.recordOnStart(radio.url());
    auto app = launch.start();
    const fs::path recording = grownRecording(launch, app);
    ASSERT_FALSE(recording.empty()) << "no recording grew in " << launch.music;

    ASSERT_TRUE(quitsInOrder(app));

    // The file is a whole MP3: ffmpeg decodes it to the end without a complaint.
    const auto decoded = platform::runProcess(platform::ProcessOptions(
        {ZazidEvoz::testkit::ffmpegPath(), "-v", "error", "-i", recording.string(), "-f", "null", "-"}));
    EXPECT_TRUE(decoded.status.succeeded());
    EXPECT_EQ(decoded.error, "");
    // The library was written at the end: it knows what played last.
    const auto saved = ZazidEvoz::LibraryStore(launch.support).load();
    EXPECT_EQ(saved.lastPlayedURL.value_or(""), radio.url());
    // Nothing the application started is left.
    EXPECT_TRUE(waitFor([] { return ZazidEvoz::testkit::childProcesses().empty(); }));
}

TEST(Launch, TheIconExportNeedsNoDisplayAndWritesTheSameBytesTwice) {
    Launch launch;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        launch.environment.erase(name);
    // Once into the folder named, once into the working folder, which an empty value names.
    const fs::path named = ZazidEvoz::testkit::makeTemporaryFolder("export") / "icons";
    const fs::path here = ZazidEvoz::testkit::makeTemporaryFolder("here");
    for (const auto& [value, workingDirectory] :
         {std::pair{named.string(), std::string()}, std::pair{std::string(), here.string()}}) {
        launch.environment["ZINTRARADIO_EXPORT_APPICON"] = value;
        auto app = launch.start(workingDirectory);
        const auto status = endOfWork(app);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->succeeded()) << status->shellStatus();
    }
    for (const auto& file : IconArtist::iconSet()) {
        const QByteArray hash = fileHash(named / file.name);
        EXPECT_FALSE(hash.isEmpty()) << file.name;
        EXPECT_EQ(fileHash(here / file.name), hash) << file.name;
    }
    // No window, no model: nothing else was written.
    EXPECT_FALSE(fs::exists(launch.support / "library.json"));
}

TEST(Launch, WithoutAGraphicalSessionOneLineSaysSoAndTheStatusIsOne) {
    Launch launch;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        launch.environment.erase(name);
    platform::ProcessOptions options({applicationProgram().string()});
    options.environment = launch.environment;
    options.output = platform::StreamMode::Null;
    options.error = platform::StreamMode::Pipe;
    auto app = platform::Process::start(options);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = platform::readRetrying(app.errorFd(), buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    const auto status = app.waitFor(hangGuard);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->shellStatus(), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no graphical session"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(launch.support / "library.json"));
}

namespace {

// An X server of the test's own, ended as a session's end or a crash ends one.
class PrivateDisplay {
public:
    PrivateDisplay() : server_(platform::Process::start(options())) {
        // It names its display on its standard output once it takes connections.
        std::string said;
        char letter = 0;
        while (said.size() < 16 && platform::readRetrying(server_.outputFd(), &letter, 1) == 1 &&
               letter != '\n')
            said += letter;
        if (!said.empty() &&
            std::all_of(said.begin(), said.end(), [](char c) { return c >= '0' && c <= '9'; }))
            name_ = ":" + said;
    }
    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }
    // Ends the server by `signal` and reaps it.
    void end(int signal) {
        ::kill(server_.pid(), signal);
        server_.wait();
    }

private:
    static platform::ProcessOptions options() {
        platform::ProcessOptions options({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp", "-noreset", "+extension", "GLX"});
        // The sanitizer's runtime that the test's display preloads stays out of the server and
        // its keymap compiler, whose warnings go nowhere.
        options.environment = platform::currentEnvironment();
        options.environment->erase("LD_PRELOAD");
        options.error = platform::StreamMode::Null;
        return options;
    }

    platform::Process server_;
    std::string name_;
};

// The number of frames that ffmpeg wrote into an MP3's Xing or Info header, which it does as it
// finishes the file; none in a file it did not finish.
std::optional<std::uint32_t> framesFinished(const fs::path& file) {
    std::string head(65536, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    for (const char* tag : {"Xing", "Info"}) {
        const auto at = head.find(tag);
        if (at == std::string::npos || at + 12 > head.size())
            continue;
        const auto word = [&](std::size_t from) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i)
                value = (value << 8) | static_cast<unsigned char>(head[from + i]);
            return value;
        };
        if ((word(at + 4) & 1) != 0 && word(at + 8) > 0)
            return word(at + 8);
    }
    return std::nullopt;
}

struct LostDisplayCase {
    const char* name;
    bool openGL; // drawn through OpenGL (Xlib on the render thread), else Qt's software scene graph
    int signal;  // what ends the X server
};
void PrintTo(const LostDisplayCase& test, std::ostream* out) {
    *out << test.name;
}
class WhenTheDisplayGoes : public testing::TestWithParam<LostDisplayCase> {};

} // namespace

// The X server goes away under the running application while it plays and records, a change of
// the volume not yet saved: it ends in order, as SIGTERM ends it, with Qt's status for a lost
// display and no crash.
TEST_P(WhenTheDisplayGoes, TheApplicationFinishesTheRecordingSavesAndFreesItsFolder) {
    const LostDisplayCase& test = GetParam();
    // Orphans would come to us instead of init, so a leftover ffmpeg is seen.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TitledStation radio;
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    Launch launch;
    launch.recordOnStart(radio.url());
    launch.environment.erase("QT_QPA_PLATFORM");
    launch.environment["DISPLAY"] = display.name();
    if (test.openGL)
        launch.environment.erase("QT_QUICK_BACKEND");
    auto app = launch.startHeld({"saves-held"}, platform::StreamMode::Pipe);
    ErrorText said(app);

    ASSERT_FALSE(grownRecording(launch, app).empty()) << "no recording grew in " << launch.music;
    ASSERT_FALSE(app.waitFor(0ms).has_value()) << said.all();

    // The change: the volume, over the media controls. Its save waits (the stage holds it).
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString player = mediaPlayerOf(bus, app.pid());
    ASSERT_FALSE(player.isEmpty());
    const QDBusMessage set =
        bus.call(QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                QStringLiteral("org.freedesktop.DBus.Properties"),
                                                QStringLiteral("Set"))
                     << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume")
                     << QVariant::fromValue(QDBusVariant(0.25)),
                 QDBus::Block, hangGuardMilliseconds);
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    ASSERT_TRUE(waitFor([&] {
        const QDBusMessage get =
            bus.call(QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"))
                         << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume"),
                     QDBus::Block, hangGuardMilliseconds);
        return !get.arguments().isEmpty() &&
               std::abs(get.arguments().front().value<QDBusVariant>().variant().toDouble() - 0.25) < 1e-6;
    })) << "the application took the volume";
    ASSERT_FLOAT_EQ(ZazidEvoz::LibraryStore(launch.support).load().volume, 0.5f)
        << "the change is not saved yet";

    display.end(test.signal);
    const auto status = endOfWork(app);
    ASSERT_TRUE(status.has_value()) << "it did not end";
    EXPECT_EQ(status->signal, 0) << "ended by signal " << status->signal << ": " << said.all();
    EXPECT_EQ(status->code, 1) << said.all();
    EXPECT_NE(said.all().find("The X11 connection broke"), std::string::npos) << said.all();

    // Every recording is a whole, tagged MP3: finished by ffmpeg, decoded to its end without a
    // complaint.
    const auto files = recordingsOf(launch);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_TRUE(framesFinished(file).has_value()) << "ffmpeg did not finish it";
        const auto decoded = platform::runProcess(platform::ProcessOptions(
            {ZazidEvoz::testkit::ffmpegPath(), "-v", "error", "-i", file.string(), "-f", "null", "-"}));
        EXPECT_TRUE(decoded.status.succeeded());
        EXPECT_EQ(decoded.error, "");
        const auto tags = platform::runProcess(platform::ProcessOptions(
            {ZazidEvoz::testkit::ffmpegPath(), "-v", "error", "-i", file.string(), "-f", "ffmetadata", "-"}));
        EXPECT_NE(tags.output.find("\ntitle="), std::string::npos) << tags.output;
        EXPECT_NE(tags.output.find("\nartist="), std::string::npos) << tags.output;
    }
    // The change is on disk.
    EXPECT_FLOAT_EQ(ZazidEvoz::LibraryStore(launch.support).load().volume, 0.25f);
    // The folder is free: the lock is gone, and the next launch runs at once.
    EXPECT_FALSE(fs::exists(launch.support / ".instance.lock"));
    QLockFile lock(QString::fromStdString((launch.support / ".instance.lock").string()));
    EXPECT_TRUE(lock.tryLock(0));
    // Nothing the application started is left.
    EXPECT_TRUE(waitFor([] { return ZazidEvoz::testkit::childProcesses().empty(); }))
        << ZazidEvoz::testkit::childProcesses().size() << " left";
}

INSTANTIATE_TEST_SUITE_P(
    Launch, WhenTheDisplayGoes,
    testing::Values(LostDisplayCase{"DrawnInSoftwareAndTheServerEnds", false, SIGTERM},
                    LostDisplayCase{"DrawnThroughOpenGLAndTheServerDies", true, SIGKILL}),
    [](const testing::TestParamInfo<LostDisplayCase>& info) { return std::string(info.param.name); });
