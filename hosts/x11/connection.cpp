/*
 * Keeps Xlib's macros behind plain functions, so that callers of the header need only a forward
 * declaration of the display.
 */
#include "hosts/x11/connection.h"

#include <X11/Xlib.h>

namespace host::x11 {

int connection_fd(_XDisplay* display) { return ConnectionNumber(display); }

int flush_and_read(_XDisplay* display) { return XEventsQueued(display, QueuedAfterFlush); }

int queued_already(_XDisplay* display) { return XEventsQueued(display, QueuedAlready); }

unsigned long next_request(_XDisplay* display) { return NextRequest(display); }

}  // namespace host::x11
