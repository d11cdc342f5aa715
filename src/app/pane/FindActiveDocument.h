// The document the application's main window shows, as the pane's commands and the grid's
// change rules need it.
#pragma once

class wxDocument;

// The main window's frame (the main window itself, or its parent when it is not a frame) and
// that frame's active document; null when there is no main window, no document frame or no
// document.
wxDocument* FindActiveDocument();
