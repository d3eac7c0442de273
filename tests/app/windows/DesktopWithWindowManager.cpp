/*
 * Runs a private Xvfb server with openbox on it, so tests can see what a reparenting window
 * manager does to their windows. The constructor starts the server and then the window manager. If
 * either step fails, the display connection stays null and `problem` says why. The destructor
 * closes the connection, stops openbox before Xvfb and puts DISPLAY back as it found it.
 * waitForWindowManager uses a probe window's frame-extents request as a round trip: the answer
 * shows that everything the toolkit asked before has been handled.
 */
#include "tests/app/windows/DesktopWithWindowManager.h"

#include "tests/platform/gl/WindowTestSupport.h"
#include "ui/windows/WindowFraming.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp takes the environment explicitly; passing this one lets the children see the
// DISPLAY set in startServer.
extern char** environ;

namespace quenlark::lumatrope::testing {

namespace {

// 500 tries of about 10 ms bound each wait at roughly five seconds.
constexpr int attempts = 500; // of about 10 ms each

// The arguments are taken by value because argv needs non-const char pointers into strings that
// outlive the call. Returns -1 with `problem` filled when the program cannot be started, for
// instance when it is not on PATH.
pid_t spawn(std::vector<std::string> arguments, std::string& problem) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno, which is why strerror is
    // given `error`.
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        problem = arguments[0] + " could not be started: " + std::strerror(error);
        return -1;
    }
    return pid;
}

// Does nothing for a pid of 0 or less, so a program that never started or was already stopped is
// left alone. Resets the pid so a second call is a no-op.
void stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    kill(pid, SIGCONT); // a paused program ends only once it runs again
    // Reaping the child here keeps it from lingering as a zombie after the test.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

DesktopWithWindowManager::DesktopWithWindowManager() {
    // Saved before startServer overwrites DISPLAY, so the destructor can restore it.
    if (const char* current = std::getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = current;
    }
    // The window manager is only started once the server is up. On failure the display is closed
    // and nulled so isRunning reports false, while the pids stay set for the destructor to stop.
    if (!startServer() || !startWindowManager()) {
        if (display != nullptr)
            XCloseDisplay(display);
        display = nullptr;
    }
}

DesktopWithWindowManager::~DesktopWithWindowManager() {
    // The connection is closed before the server it talks to is killed.
    if (display != nullptr)
        XCloseDisplay(display);
    stop(windowManagerPid);
    stop(serverPid);
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// The server picks a free display number and writes it to the pipe once it takes clients.
bool DesktopWithWindowManager::startServer() {
    std::array<int, 2> pipeEnds{};
    // With -displayfd, Xvfb writes the display number it chose to the write end, whose descriptor
    // number is passed on the command line.
    if (pipe(pipeEnds.data()) != 0) {
        problem = "no pipe for the X server";
        return false;
    }
    serverPid = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "1280x1024x24",
                       "-nolisten", "tcp"},
                      problem);
    // The parent's copy of the write end must be closed, so read sees end of file if Xvfb exits
    // without writing instead of blocking forever.
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    // Reads up to the newline, one byte at a time. If the spawn failed, serverPid is -1 and
    // nothing is read. An answer of "99\n" gives the name ":99".
    while (serverPid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.empty()) {
        // A message from spawn is kept in preference to the general one.
        if (problem.empty())
            problem = "Xvfb did not start";
        return false;
    }
    displayName = ":" + number;
    // Set before openbox is spawned, so openbox and the toolkit both use this server.
    setenv("DISPLAY", displayName.c_str(), 1);
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        problem = "could not connect to Xvfb on " + displayName;
    return display != nullptr;
}

// A window manager that follows the desktop conventions marks the root window once it runs.
bool DesktopWithWindowManager::startWindowManager() {
    windowManagerPid = spawn({"openbox", "--sm-disable"}, problem);
    if (windowManagerPid <= 0)
        return false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Polls the root window until the property appears or about five seconds pass.
        if (foundation::hasWindowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK"))
            return true;
        usleep(10000);
    }
    problem = "openbox did not take over the display";
    return false;
}

void DesktopWithWindowManager::waitForWindowManager() {
    // A few rounds, so that what the toolkit does about the window manager's answers is
    // answered in turn too.
    for (int round = 0; round < 3; ++round) {
        // Pumping before the probe lets the toolkit send its pending requests first, so the
        // probe's answer comes after theirs.
        platform::gl::pumpMessages(10);
        answersFrameExtentsRequest();
        platform::gl::pumpMessages(10);
    }
}

void DesktopWithWindowManager::pauseWindowManager() {
    // SIGSTOP holds openbox until resumeWindowManager sends SIGCONT.
    kill(windowManagerPid, SIGSTOP);
}

void DesktopWithWindowManager::resumeWindowManager() {
    kill(windowManagerPid, SIGCONT);
}

bool DesktopWithWindowManager::answersFrameExtentsRequest() {
    const Window root = DefaultRootWindow(display);
    // The probe is never mapped; it exists only so the window manager has a window to answer
    // about.
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Client messages meant for the window manager go to the root window with these masks, as the
    // desktop conventions ask.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // Without a flush, the request could sit in Xlib's buffer while the loop waits for an answer.
    XFlush(display);
    bool answered = false;
    for (int attempt = 0; attempt < attempts && !answered; ++attempt) {
        // The toolkit's own events are handled while waiting, so its reactions to the window
        // manager keep flowing.
        platform::gl::pumpMessages(10);
        answered = foundation::hasWindowProperty(display, probe, "_NET_FRAME_EXTENTS");
    }
    XDestroyWindow(display, probe);
    // XSync makes sure the probe is destroyed on the server before returning.
    XSync(display, False);
    return answered;
}

void DesktopWithWindowManager::screenPositionOf(unsigned long window, int& x, int& y) const {
    Window child = None;
    // Syncing first lets any pending move or reparent reach the server before the position is
    // asked for.
    XSync(display, False);
    // Translating the window's origin to root coordinates takes any frame the window manager put
    // around it into account.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

} // namespace quenlark::lumatrope::testing
