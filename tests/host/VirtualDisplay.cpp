#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The atoms JUCE 8 looks up without creating them.
    const char* const windowManagerAtoms[] {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS",
        "_NET_WM_ICON", "_NET_WM_NAME", "UTF8_STRING", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
        "_NET_SUPPORTING_WM_CHECK",
    };

    bool isExecutableOnPath (const char* name)
    {
        const char* path = std::getenv ("PATH");

        if (path == nullptr)
            return false;

        const std::string paths (path);

        for (size_t start = 0; start <= paths.size();)
        {
            const auto end = std::min (paths.find (':', start), paths.size());
            const auto candidate = paths.substr (start, end - start) + "/" + name;

            if (access (candidate.c_str(), X_OK) == 0)
                return true;

            start = end + 1;
        }

        return false;
    }
}

VirtualDisplay::VirtualDisplay()
{
    if (startXvfb())
    {
        available = prepareAtoms();

        if (! available)
            problem = std::string ("cannot open the X display ") + std::getenv ("DISPLAY");
    }
    else
    {
        // A name without a display number: X refuses it without connecting
        // anywhere, where an empty or missing DISPLAY would send JUCE to :0.
        setenv ("DISPLAY", "none", 1);

        if (isExecutableOnPath ("Xvfb"))
            problem = "Xvfb is installed but did not start on any display";
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));

    if (serverPid > 0)
    {
        kill (serverPid, SIGTERM);
        waitpid (serverPid, nullptr, 0);
    }
}

bool VirtualDisplay::startXvfb()
{
    if (! isExecutableOnPath ("Xvfb"))
        return false;

    // Well away from :0, where a JUCE program started without DISPLAY (such
    // as another test) would otherwise find this short-lived server.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto number = 200 + ((int) getpid() + attempt * 17) % 300;

        if (access (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), F_OK) == 0)
            continue;

        if (startXvfbOn (number))
            return true;
    }

    return false;
}

bool VirtualDisplay::startXvfbOn (int number)
{
    // Xvfb writes the display number to this pipe once it accepts clients.
    int readyPipe[2];

    if (pipe (readyPipe) != 0)
        return false;

    serverPid = fork();

    if (serverPid == 0)
    {
        // Keep the server off the test's output, which a test runner may be
        // reading until every writer has closed it.
        if (const int devNull = open ("/dev/null", O_RDWR); devNull >= 0)
        {
            dup2 (devNull, STDIN_FILENO);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }

        // The server ends with this process, even if the process crashes.
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        close (readyPipe[0]);
        const auto display = ":" + std::to_string (number);
        const auto fd = std::to_string (readyPipe[1]);
        execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
        _exit (127);
    }

    close (readyPipe[1]);

    if (serverPid < 0)
    {
        close (readyPipe[0]);
        return false;
    }

    // A generous wait: a loaded machine can take seconds to start a server.
    // The pipe closes at once if the server fails.
    std::string written;
    pollfd ready { readyPipe[0], POLLIN, 0 };

    while (poll (&ready, 1, 60000) > 0)
    {
        char c;

        if (read (readyPipe[0], &c, 1) != 1 || c == '\n')
            break;

        written += c;
    }

    close (readyPipe[0]);

    if (written != std::to_string (number))
    {
        // The number was taken in the meantime, or the server failed.
        kill (serverPid, SIGTERM);
        waitpid (serverPid, nullptr, 0);
        serverPid = -1;
        return false;
    }

    setenv ("DISPLAY", (":" + written).c_str(), 1);
    return true;
}

bool VirtualDisplay::prepareAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (const auto* name : windowManagerAtoms)
        XInternAtom (display, name, False);

    XSync (display, False);
    connection = display;
    return true;
}
