// What the installer's start-up watch costs the message thread, which draws the frames, on
// a desktop of 5,000 processes none of which is Live (the watch then runs for the whole
// run): before, each tick went through the process table itself; now a tick only starts a
// search on a thread of its own. Both figures are medians of the same number of ticks over
// the same made-up process table; the search's own time is given beside them.
#include "app/installer/ApplicationInstallerDelegate.h"
#include "app/installer/Installer.h"
#include "foundation/livesetup/RunningLive.h"
#include "platform/live/WineLivePlatform.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quenlark;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int processCount = 5000;
constexpr int ticks = 25;

void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

// Processes as /proc lists them: a folder per process id with its command line and name.
void makeProcessTable(const std::filesystem::path& root) {
    for (int id = 1; id <= processCount; ++id) {
        const auto folder = root / std::to_string(id);
        std::filesystem::create_directories(folder);
        const std::string name = "worker-" + std::to_string(id);
        writeFile(folder / "cmdline",
                  "/usr/lib/desktop/" + name + std::string(1, '\0') + "--serve" + std::string(1, '\0'));
        writeFile(folder / "comm", name + "\n");
    }
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of `ticks` runs of the step.
double medianTime(const std::function<void()>& step) {
    std::vector<double> times;
    for (int tick = 0; tick < ticks; ++tick) {
        const auto start = Clock::now();
        step();
        times.push_back(milliseconds(Clock::now() - start));
    }
    return median(times);
}

} // namespace

int main() {
    foundation::testing::TemporaryFolder folder;
    makeProcessTable(folder / "proc");
    platform::live::setLivePlatform(
        std::make_shared<platform::live::WineLivePlatform>(folder / "proc", folder / "home"));
    foundation::testing::MessageLoop loop;
    lumatrope::ApplicationInstallerDelegate delegate([](const std::filesystem::path&) { return true; },
                                                     [](const std::string&, const std::string&) {});
    lumatrope::Installer installer(
        delegate, lumatrope::InstallerSettings{"Lumatrope", "Lumatrope 2.1", [] { return false; }});

    const double before = medianTime([] { foundation::findRunningLiveApp(); });
    std::vector<double> ticksNow, searches;
    for (int tick = 0; tick < ticks; ++tick) {
        const auto start = Clock::now();
        installer.timerCallback();
        ticksNow.push_back(milliseconds(Clock::now() - start));
        loop.runUntil([&] { return !installer.isSearchingForLive(); });
        searches.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("Installer watch tick with %d processes, none of them Live: median of %d ticks, ms\n",
                processCount, ticks);
    std::printf("  on the message thread, before (the scan in the tick): %9.3f\n", before);
    std::printf("  on the message thread, now (a search started):       %9.3f\n", median(ticksNow));
    std::printf("  the search, on its own thread, until handed over:    %9.3f\n", median(searches));
    platform::live::setLivePlatform(nullptr);
    return 0;
}
