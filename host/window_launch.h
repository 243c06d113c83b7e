#pragma once

// Opens the studio window (no arguments, or only --automation). The command-line program hands over
// to the window program, so that `invoke` and `serve` start without loading GTK and WebKit; the
// window program runs the window itself.
int openStudioWindow(int argc, char** argv);
