// The view's picture captures for the clipboard and the printout, as BMP file images in memory.
// They use the given renderer and the view's client size.
#pragma once

#include "platform/sys/Failure.h"
#include "render/BmpWriter.h"

class COPGLRender;

// The window's picture at the client size, width cut to a multiple of 4.
// An empty one when nothing could be captured, with the reason in *failure.
PackedBmp CaptureForClipboard(COPGLRender& render, int clientWidth, int clientHeight,
                              Failure* failure = nullptr);

// The picture at twice that size, drawn offscreen with the current camera.
PackedBmp CaptureForPrint(COPGLRender& render, int clientWidth, int clientHeight,
                          Failure* failure = nullptr);
