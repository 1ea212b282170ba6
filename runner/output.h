// Standard output that may go away: a run piped into `head` or `less` goes on
// when the reader quits, its lines on standard error from then on.
#pragma once

// Puts std::cout on a buffer that writes to descriptor 1 and, once a write
// there fails with EPIPE, makes descriptor 1 a copy of descriptor 2 and
// writes there, for Pelmarin and for every program it starts later. Needs
// SIGPIPE ignored (catch_interruptions).
void follow_stdout_to_stderr_when_closed();

// Whether descriptor 1 is a pipe whose reader has gone; if so it becomes a
// copy of descriptor 2 first. Run before a program is started, which would
// otherwise be the first to write there and die of it.
bool move_stdout_if_closed();
