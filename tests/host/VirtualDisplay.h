#pragma once

#include <string>

#include <sys/types.h>

/** An X display for plug-in windows, as a desktop host has one: a private
    Xvfb server started for this process and stopped with it. The display the
    tests were started from (DISPLAY, or :0, where JUCE looks when DISPLAY is
    empty) is never used: a user's desktop has other windows that may cover
    the plug-in's, and a window manager that moves and decorates windows as
    it likes. Without Xvfb, DISPLAY names no display at all.

    JUCE looks some window-manager atoms up without creating them, and a bare
    X server without a window manager lacks them (X then ends the process on
    the first request that names one), so they are created here and held for
    the server's life. */
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();

    /** Whether DISPLAY now names a usable X display. */
    bool isAvailable() const noexcept   { return available; }

    /** Why there is no display although there should be one (Xvfb is
        installed), or empty. */
    const std::string& getProblem() const noexcept   { return problem; }

private:
    bool startXvfb();
    bool startXvfbOn (int displayNumber);
    bool prepareAtoms();

    bool available = false;
    std::string problem;
    pid_t serverPid = -1;
    void* connection = nullptr;   // held open so that the server keeps its atoms

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;
};

/** Whether this test run has an X display (set up by main for the editor
    tests). */
bool testRunHasDisplay();
