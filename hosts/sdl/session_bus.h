// The session message bus that SDL's bus client looks for as it starts (for the screen saver's
// inhibition and for input methods reached over the bus). Where none can be reached, the client
// would have one launched: a child process that tries to start a launcher from each folder of
// PATH, milliseconds before the window can open, and on a system with a launcher a bus that
// outlives the window. The window needs no bus of its own, so it is told there is none.
#pragma once

namespace host::sdl {

// Whether a bus client finds a session bus without launching one: its address is given, or the
// user's bus socket ("bus") is in the runtime folder.
bool session_bus_known(const char* address, const char* runtime_folder);

// Before SDL starts: where no session bus is known, has the bus client connect to none.
void connect_to_no_unknown_session_bus();

}  // namespace host::sdl
