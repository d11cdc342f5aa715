// `triglance --info [--json] FILE`: reads FILE as the viewer does and prints what it found and
// what the model measures, as "name: value" lines or as one JSON object.
#pragma once

enum class InfoFormat { text, json };

// Returns the process exit status: 0 facets read, 1 none, 2 the file cannot be opened.
int RunInfoCommand(const char* path, InfoFormat format = InfoFormat::text);
