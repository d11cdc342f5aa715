// `triglance FILE --output OUT ...`: renders FILE headless into a BMP or PNG picture.
#pragma once

// Takes the whole command line; returns the process exit status.
int RunOutputCommand(int argc, char** argv);
