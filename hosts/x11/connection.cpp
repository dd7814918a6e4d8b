#include "hosts/x11/connection.h"

#include <X11/Xlib.h>

namespace host::x11 {

int connection_fd(_XDisplay* display) { return ConnectionNumber(display); }

int flush_and_read(_XDisplay* display) { return XEventsQueued(display, QueuedAfterFlush); }

}  // namespace host::x11
