#!/usr/bin/env python3
"""Prints the JACK transport's state and frame, e.g. "Rolling 96000", for the
server named in JACK_DEFAULT_SERVER, and exits 1 when it cannot connect.

jack_transport only sets the transport, and jack_showtime prints it in a busy
loop until it is killed, so the host test scripts ask libjack directly."""

import ctypes
import ctypes.util
import sys

STATES = {0: "Stopped", 1: "Rolling", 2: "Looping", 3: "Starting", 4: "NetStarting"}
JACK_NO_START_SERVER = 0x01

library = ctypes.util.find_library("jack")
if library is None:
    sys.exit("libjack is not installed")

jack = ctypes.CDLL(library)
jack.jack_client_open.restype = ctypes.c_void_p
jack.jack_client_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
jack.jack_transport_query.restype = ctypes.c_int
jack.jack_transport_query.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
jack.jack_get_current_transport_frame.restype = ctypes.c_uint32
jack.jack_get_current_transport_frame.argtypes = [ctypes.c_void_p]
jack.jack_client_close.argtypes = [ctypes.c_void_p]

status = ctypes.c_int(0)
client = jack.jack_client_open(b"transport-state", JACK_NO_START_SERVER, ctypes.byref(status))
if not client:
    sys.exit(f"cannot connect to the JACK server (status 0x{status.value:x})")

state = jack.jack_transport_query(client, None)
frame = jack.jack_get_current_transport_frame(client)
jack.jack_client_close(client)
print(STATES.get(state, f"state-{state}"), frame)
