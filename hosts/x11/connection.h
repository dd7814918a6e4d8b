// What a loop that waits on another library's X11 connection itself (the window host, on SDL's)
// asks of that connection.
#pragma once

struct _XDisplay;

namespace host::x11 {

// The connection's socket, to poll for the server's events.
int connection_fd(_XDisplay* display);
// Sends the requests buffered on the connection and reads what the server has sent, without
// waiting; the number of events then queued, which a poll on the socket would not see.
int flush_and_read(_XDisplay* display);
// The events already in the client library's queue (nothing is sent or read).
int queued_already(_XDisplay* display);
// The number the next request on the connection gets: it moves on with every request made.
unsigned long next_request(_XDisplay* display);

}  // namespace host::x11
