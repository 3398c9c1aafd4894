// SPDX-License-Identifier: GPL-3.0-or-later
// Times the wizard's start-up against a minimal Qt Widgets window in a real X server: starts its
// own Xvfb with openbox, then starts each program in turn, taking turns to go first, and
// measures from the start of the process until its window is mapped on screen, and the
// process's peak resident memory once its first window has been shown. Prints the medians and
// the wizard's ratios to the minimal window and to the same window showing one line of text, the
// floor for any window that shows text.
//
//   bench_startup [runs [wizard]]   runs of each program, 15 unless given; `wizard`, another
//                                   build of the wizard (an earlier one, say), started by turns
//                                   beside this one

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a program runs on after its window is mapped, so that its peak memory includes
// the first painting of the window.
constexpr auto SettleTime = 500ms;
constexpr auto ShowTimeout = 20s;

struct Run
{
    double milliseconds = 0;
    double peakMiB = 0;
};

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

pid_t spawn(const std::vector<std::string> &command, const std::string &display, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        if (keepFd < 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
        }
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Starts Xvfb on a free display and returns that display once the server accepts clients.
std::string startXServer(pid_t &server)
{
    int ready[2];
    if (pipe(ready) != 0)
        fail("pipe failed");
    server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"},
                   std::string(), ready[1]);
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        fail("Xvfb did not start");
    return ":" + number;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return value;
}

// Waits until a window manager announces itself on the root window.
void waitForWindowManager(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool present = reply && xcb_get_property_value_length(reply) > 0;
        free(reply);
        if (present)
            return;
        std::this_thread::sleep_for(20ms);
    }
    fail("openbox did not start");
}

void drainEvents(xcb_connection_t *connection)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        free(event);
}

// True once a window is mapped as a child of the root: the program's window, or the frame the
// window manager put around it.
bool waitForMap(xcb_connection_t *connection, xcb_window_t root, Clock::time_point deadline)
{
    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                reinterpret_cast<xcb_map_notify_event_t *>(event)->event == root;
            free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(connection))
            fail("lost the X server");
        poll(&watch, 1, 5);
    }
    return false;
}

// One start of `command`; false when no window was mapped in time (the process is then ended).
bool measure(const std::vector<std::string> &command, const std::string &display,
             xcb_connection_t *connection, xcb_window_t root, Run &run)
{
    drainEvents(connection);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, display);
    const bool shown = waitForMap(connection, root, start + ShowTimeout);
    run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (shown)
        std::this_thread::sleep_for(SettleTime);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return shown;
}

// A start that shows no window is tried again, a few times, and counted.
Run measureShown(const std::vector<std::string> &command, const std::string &display,
                 xcb_connection_t *connection, xcb_window_t root, int &failedStarts)
{
    Run run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (measure(command, display, connection, root, run))
            return run;
        ++failedStarts;
    }
    fail(command.front() + " showed no window");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    pid_t server = 0;
    pid_t windowManager = 0;
    try {
        const std::string display = startXServer(server);
        xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection))
            fail("cannot connect to " + display);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        windowManager = spawn({"openbox"}, display);
        waitForWindowManager(connection, root);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);

        struct Program
        {
            const char *name;
            std::vector<std::string> command;
            std::vector<double> times, peaks;
        };
        std::vector<Program> programs = {
            {"minimal Qt window", {MINIMAL_PROGRAM}, {}, {}},
            {"  with one line of text", {MINIMAL_PROGRAM, "--text"}, {}, {}},
            {"wizard", {WIZARD_PROGRAM}, {}, {}},
        };
        if (argc > 2)
            programs.push_back({"other wizard", {argv[2]}, {}, {}});
        const int count = int(programs.size());
        int failedStarts = 0;
        for (const Program &program : programs) // warm the caches once, unmeasured
            measureShown(program.command, display, connection, root, failedStarts);
        for (int run = 0; run < runs; ++run) {
            for (int turn = 0; turn < count; ++turn) {
                Program &program = programs[(run + turn) % count];
                const Run result =
                    measureShown(program.command, display, connection, root, failedStarts);
                program.times.push_back(result.milliseconds);
                program.peaks.push_back(result.peakMiB);
            }
        }
        xcb_disconnect(connection);

        std::printf("Start-up in Xvfb with openbox, median of %d runs each, taking turns\n", runs);
        std::printf("%-26s %18s %12s\n", "", "window shown (ms)", "peak (MiB)");
        for (const Program &program : programs)
            std::printf("%-26s %18.1f %12.1f\n", program.name, median(program.times),
                        median(program.peaks));
        for (size_t wizard = 2; wizard < programs.size(); ++wizard) {
            for (size_t floor = 0; floor < 2; ++floor) {
                const std::string ratio = programs[wizard].name +
                                          std::string(floor ? " / one line of text" : " / minimal");
                std::printf("%-30s %14.2f %12.2f\n", ratio.c_str(),
                            median(programs[wizard].times) / median(programs[floor].times),
                            median(programs[wizard].peaks) / median(programs[floor].peaks));
            }
        }
        if (failedStarts > 0)
            std::printf("%d starts showed no window within %lld s and were repeated\n",
                        failedStarts, static_cast<long long>(ShowTimeout.count()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
    }
    if (windowManager > 0)
        kill(windowManager, SIGTERM);
    if (server > 0)
        kill(server, SIGTERM);
    while (wait(nullptr) > 0) {
    }
    return 0;
}
