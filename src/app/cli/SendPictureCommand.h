// `triglance --send-picture PICTURE.png [--view PID]`: streams a PNG picture into a running
// view, row by row, and waits for the view's answer to every message.
#pragma once

// Takes the whole command line; returns the process exit status: 0 when every message was
// answered, 1 when the view went away meanwhile, 2 when no view is found, the picture cannot
// be read or the command line is wrong.
int RunSendPictureCommand(int argc, char** argv);
