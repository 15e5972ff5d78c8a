/*  vornique-jack: the one JACK client process of an audio test script.

    The scripts used to ask the server everything through short-lived clients
    (jack_lsp, jack_connect, jack_transport, a query in Python) and to play and
    record with jack-play and jack-record. Each short-lived client makes the
    server wait for a cycle while it closes, and under load such a close once
    held a server for a minute until it stopped its driver; and jack-play wants
    a real-time thread, which an ordinary user without real-time rights cannot
    have. This program opens its clients once, keeps them until the script
    ends, and creates no thread of its own: the process callbacks run on
    libjack's threads, which a server started with --no-realtime makes
    ordinary threads.

    It reads one request per line on its standard input and answers each with
    one line on its standard output, starting with the request's number, so a
    script that gave up waiting for an answer can tell a late one from the
    next:

        N server                     ok | no          (opens the control client)
        N ports PORT...              ok | no          (every port exists)
        N list                       ok PORT...
        N connected A B              ok | no
        N connect A B                ok | error ...   (already connected is ok)
        N transport                  ok STATE FRAME   (Stopped, Rolling, ...)
        N cycle                      ok FRAME         (the server's frame count at
                                                       its last cycle)
        N start                      ok               (starts the transport)
        N rewind                     ok               (stops it and moves it to frame 0)
        N player NAME CHANNELS FILE  ok FRAMES        (raw 32-bit float, interleaved)
        N recorder NAME CHANNELS SECONDS   ok
        N save FILE                  ok FRAMES LOST   (stops recording, writes a WAV;
                                                       LOST frames rolled past its room)
        N quit                       ok               (closes everything and ends)

    FILE is the rest of the line after the one space that ends the word
    before it, taken whole: a path may hold spaces anywhere, tabs and any
    other byte but a line's end (see JackRequests.h). An error about a file
    names it as it was sent, in double quotes.

    Both the player and the recorder follow the JACK transport: while it rolls,
    the player's frame i sounds at transport frame i, and the recorder keeps
    what reaches it at transport frame f as its frame f. So every recorded
    frame holds what its ports received in one cycle, and transport frames read
    by a script are frames of the recording.

    Exit status: 0 after quit, at the end of the input or on SIGTERM or SIGINT
    (the clients are closed first), 3 when the server shut the client down,
    2 on bad usage.
*/

#include "JackRequests.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    std::atomic<bool> serverGone { false };
    volatile std::sig_atomic_t stopRequested = 0;

    void onStopSignal (int)  { stopRequested = 1; }

    void onShutdown (jack_status_t, const char* reason, void*)
    {
        serverGone = true;
        std::fprintf (stderr, "vornique-jack: the server shut the client down: %s\n", reason);
    }

    jack_client_t* openClient (const std::string& name)
    {
        jack_status_t status {};
        auto* client = jack_client_open (name.c_str(), JackOptions (JackNoStartServer | JackUseExactName), &status);

        if (client != nullptr)
            jack_on_info_shutdown (client, onShutdown, nullptr);

        return client;
    }

    /** The transport's frame for this cycle, or -1 while it does not roll. */
    int64_t rollingFrame (jack_client_t* client)
    {
        jack_position_t position {};
        return jack_transport_query (client, &position) == JackTransportRolling ? (int64_t) position.frame : -1;
    }

    /** A JACK client with ports of one direction, run by a process callback. */
    class PortClient
    {
    public:
        virtual ~PortClient() = default;

        /** Stops the callbacks and closes the client. Each derived class
            calls it from its own destructor, while its process() still
            exists. */
        void close()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
                client = nullptr;
            }
        }

        bool open (const std::string& name, int numChannels, bool outputs)
        {
            client = openClient (name);

            if (client == nullptr)
                return false;

            for (int i = 0; i < numChannels; ++i)
            {
                const auto portName = (outputs ? "out_" : "in_") + std::to_string (i + 1);
                auto* port = jack_port_register (client, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                 outputs ? JackPortIsOutput : JackPortIsInput, 0);
                if (port == nullptr)
                    return false;

                ports.push_back (port);
            }

            return jack_set_process_callback (client, processCallback, this) == 0;
        }

        bool activate()  { return jack_activate (client) == 0; }

    protected:
        jack_client_t* client = nullptr;
        std::vector<jack_port_t*> ports;

        virtual void process (jack_nframes_t numFrames) = 0;

    private:
        static int processCallback (jack_nframes_t numFrames, void* self)
        {
            static_cast<PortClient*> (self)->process (numFrames);
            return 0;
        }
    };

    class Player final : public PortClient
    {
    public:
        ~Player() override  { close(); }

        std::vector<float> samples;   // interleaved
        size_t numChannels = 0;

        size_t numFrames() const  { return numChannels == 0 ? 0 : samples.size() / numChannels; }

    private:
        void process (jack_nframes_t n) override
        {
            const auto start = rollingFrame (client);
            const auto total = (int64_t) numFrames();

            for (size_t ch = 0; ch < ports.size(); ++ch)
            {
                auto* out = static_cast<float*> (jack_port_get_buffer (ports[ch], n));

                for (jack_nframes_t i = 0; i < n; ++i)
                {
                    const auto frame = start < 0 ? -1 : start + (int64_t) i;
                    out[i] = frame >= 0 && frame < total ? samples[(size_t) frame * numChannels + ch] : 0.0f;
                }
            }
        }
    };

    class Recorder final : public PortClient
    {
    public:
        ~Recorder() override  { close(); }

        std::vector<float> samples;   // interleaved, allocated before activation
        size_t numChannels = 0;
        std::atomic<bool> recording { true };
        std::atomic<bool> inCycle { false };       // set while a cycle may write samples
        std::atomic<int64_t> framesSeen { 0 };     // one past the last transport frame recorded
        std::atomic<int64_t> framesDropped { 0 };  // rolling frames beyond the room there is

        size_t capacity() const  { return numChannels == 0 ? 0 : samples.size() / numChannels; }

        /** Ends the recording; once this returns no cycle writes samples. */
        void stop()
        {
            recording = false;

            while (inCycle.load())
                usleep (1000);
        }

    private:
        void process (jack_nframes_t n) override
        {
            // Announced before the flag is read: stop() clears the flag and
            // then waits while this is set, so one of the two sees the other.
            inCycle = true;
            record (n);
            inCycle = false;
        }

        void record (jack_nframes_t n)
        {
            const auto start = rollingFrame (client);

            if (start < 0 || ! recording.load())
                return;

            const auto room = (int64_t) capacity();

            for (size_t ch = 0; ch < ports.size(); ++ch)
            {
                const auto* in = static_cast<const float*> (jack_port_get_buffer (ports[ch], n));

                for (jack_nframes_t i = 0; i < n; ++i)
                    if (const auto frame = start + (int64_t) i; frame < room)
                        samples[(size_t) frame * numChannels + ch] = in[i];
            }

            const auto end = start + (int64_t) n;

            if (end > room)
                framesDropped += end - std::max (start, room);

            if (end > framesSeen.load())
                framesSeen = std::min (end, room);
        }
    };

    class Session
    {
    public:
        ~Session()
        {
            // Ports' users first, the control client last.
            player.reset();
            recorder.reset();

            if (control != nullptr)
                jack_client_close (control);
        }

        /** The answer to one request, without its number. */
        std::string handle (const std::string& command, std::istringstream& args)
        {
            if (command == "server")
                return connectControl() ? "ok" : "no";

            if (command == "quit")
                return "ok";

            if (control == nullptr && ! connectControl())
                return "error no JACK server";

            if (command == "ports")
            {
                for (std::string port; args >> port;)
                    if (jack_port_by_name (control, port.c_str()) == nullptr)
                        return "no";

                return "ok";
            }

            if (command == "list")
                return "ok" + listOf (jack_get_ports (control, nullptr, nullptr, 0));

            if (command == "connected")
            {
                std::string from, to;
                args >> from >> to;
                auto* port = jack_port_by_name (control, from.c_str());
                return port != nullptr && jack_port_connected_to (port, to.c_str()) ? "ok" : "no";
            }

            if (command == "connect")
            {
                std::string from, to;
                args >> from >> to;
                const auto result = jack_connect (control, from.c_str(), to.c_str());
                return result == 0 || result == EEXIST ? "ok" : "error jack_connect gave " + std::to_string (result);
            }

            if (command == "transport")
            {
                jack_position_t position {};
                const auto state = jack_transport_query (control, &position);
                return "ok " + stateName (state) + " " + std::to_string (position.frame);
            }

            if (command == "cycle")
                return "ok " + std::to_string (jack_last_frame_time (control));

            if (command == "start")
            {
                jack_transport_start (control);
                return "ok";
            }

            if (command == "rewind")
            {
                jack_transport_stop (control);
                return jack_transport_locate (control, 0) == 0 ? "ok" : "error jack_transport_locate failed";
            }

            if (command == "player")
                return startPlayer (args);

            if (command == "recorder")
                return startRecorder (args);

            if (command == "save")
                return saveRecording (args);

            return "error unknown request " + command;
        }

    private:
        jack_client_t* control = nullptr;
        std::unique_ptr<Player> player;
        std::unique_ptr<Recorder> recorder;

        bool connectControl()
        {
            if (control == nullptr)
                control = openClient ("vornique-test-control");

            return control != nullptr;
        }

        static std::string listOf (const char** names)
        {
            std::string list;

            if (names != nullptr)
            {
                for (auto** name = names; *name != nullptr; ++name)
                    list += " " + std::string (*name);

                jack_free (names);
            }

            return list;
        }

        static std::string stateName (jack_transport_state_t state)
        {
            switch (state)
            {
                case JackTransportStopped:     return "Stopped";
                case JackTransportRolling:     return "Rolling";
                case JackTransportLooping:     return "Looping";
                case JackTransportStarting:    return "Starting";
                case JackTransportNetStarting: return "NetStarting";
            }

            return "state-" + std::to_string ((int) state);
        }

        std::string startPlayer (std::istringstream& args)
        {
            const auto request = vornique_jack::parsePlayerRequest (args);

            if (! request || player != nullptr)
                return "error usage: player NAME CHANNELS FILE (once)";

            auto p = std::make_unique<Player>();
            p->numChannels = request->numChannels;

            if (const auto error = vornique_jack::readWholeFrames (request->path, p->numChannels, p->samples);
                ! error.empty())
                return "error " + error;

            if (! p->open (request->name, (int) p->numChannels, true) || ! p->activate())
                return "error cannot start the player client " + request->name;

            player = std::move (p);
            return "ok " + std::to_string (player->numFrames());
        }

        std::string startRecorder (std::istringstream& args)
        {
            std::string name;
            size_t channels = 0;
            double seconds = 0;

            if (! (args >> name >> channels >> seconds) || channels == 0 || seconds <= 0 || recorder != nullptr)
                return "error usage: recorder NAME CHANNELS SECONDS (once)";

            auto r = std::make_unique<Recorder>();
            r->numChannels = channels;
            // Zero-filled, so every page is touched before the first cycle.
            r->samples.assign ((size_t) (seconds * jack_get_sample_rate (control)) * channels, 0.0f);

            if (! r->open (name, (int) channels, false) || ! r->activate())
                return "error cannot start the recorder client " + name;

            recorder = std::move (r);
            return "ok";
        }

        std::string saveRecording (std::istringstream& args)
        {
            const auto path = vornique_jack::pathArgument (args);

            if (! path || recorder == nullptr)
                return "error usage: save FILE, after recorder";

            recorder->stop();

            const auto frames = (size_t) recorder->framesSeen.load();

            if (const auto error = vornique_jack::writeWav (*path, recorder->samples.data(), frames, recorder->numChannels,
                                                            (uint32_t) jack_get_sample_rate (control));
                ! error.empty())
                return "error " + error;

            return "ok " + std::to_string (frames) + " " + std::to_string (recorder->framesDropped.load());
        }
    };
}

int main (int argc, char**)
{
    if (argc != 1)
    {
        std::fprintf (stderr, "usage: vornique-jack < requests > answers (see the source for the requests)\n");
        return 2;
    }

    // Stopped by a signal, the clients still close as they should: a client
    // that just disappears holds a synchronous server's cycle, and every
    // request behind it, until the server's timeout.
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigaction (SIGTERM, &stop, nullptr);
    sigaction (SIGINT, &stop, nullptr);

    Session session;
    std::string pending;   // what has been read of the input, not yet handled

    while (stopRequested == 0)
    {
        const auto newline = pending.find ('\n');

        if (newline == std::string::npos)
        {
            // Wait for more of a request, and notice a server that went away
            // meanwhile.
            pollfd input { STDIN_FILENO, POLLIN, 0 };

            const auto ready = poll (&input, 1, 100);

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready == 0)
            {
                if (serverGone)
                    return 3;

                continue;
            }

            char buffer[4096];
            const auto n = read (STDIN_FILENO, buffer, sizeof buffer);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return 0;

            pending.append (buffer, (size_t) n);
            continue;
        }

        std::istringstream request (pending.substr (0, newline));
        pending.erase (0, newline + 1);

        std::string number, command;
        request >> number >> command;

        const auto answer = serverGone ? std::string ("error the JACK server shut the client down")
                                       : session.handle (command, request);
        std::cout << number << ' ' << answer << std::endl;

        if (command == "quit")
            return 0;

        if (serverGone)
            return 3;
    }

    return 0;
}
