// The application as the zintraradio program runs it, with a stage set first in its own process,
// where a launch test cannot reach from outside:
//   held-application quit <gates>      once it has begun to quit, it stops before it stops
//                                      playback, finishes recordings and saves;
//   held-application busy <gates>      its main thread stops after the first frame;
//   held-application no-answer-thread  the thread that answers later launches cannot start.
// A hold writes <gates>/held and goes on once <gates>/go exists; a later launch's request to the
// answer thread writes <gates>/asked.
#include "ZazidEvoz/platform/FaultInjection.hpp"
#include "shell/AppEntry.hpp"

#include <QtQml/qqmlextensionplugin.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

Q_IMPORT_QML_PLUGIN(ZintraRadioPlugin)

namespace fs = std::filesystem;
namespace platform = ZazidEvoz::platform;

namespace {

void note(const fs::path& file) {
    std::ofstream{file};
}

void holdUntilLetGo(const fs::path& gates) {
    note(gates / "held");
    while (!fs::exists(gates / "go"))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view stage = argc > 1 ? argv[1] : "";
    const fs::path gates = argc > 2 ? argv[2] : "";
    ZintraRadio::EntryOptions options;
    if (stage == "quit" && !gates.empty()) {
        platform::FaultInjection::onPassing(platform::TestPoint::ShutDown,
                                            [gates] { holdUntilLetGo(gates); });
    } else if (stage == "busy" && !gates.empty()) {
        options.firstFrame = [gates](QQuickWindow&) { holdUntilLetGo(gates); };
    } else if (stage == "no-answer-thread") {
        platform::FaultInjection::failNth(platform::Seam::ThreadStart, 1);
    } else {
        std::fprintf(stderr, "usage: held-application quit|busy <gates> | no-answer-thread\n");
        return 2;
    }
    if (!gates.empty())
        platform::FaultInjection::onPassing(platform::TestPoint::LaunchRequest,
                                            [gates] { note(gates / "asked"); });
    return ZintraRadio::runApplication(1, argv, options);
}
