// The view's picture captures for the clipboard and the printout, as BMP file
// images in one calloc'd block: the caller owns the block and frees it.
// They use the given renderer and the view's client size.
#pragma once

#include "platform/sys/Failure.h"

class COPGLRender;

// The window's picture at the client size, width cut to a multiple of 4.
// nullptr (outs 0) when nothing could be captured, with the reason in *failure.
unsigned char* CaptureForClipboard(COPGLRender& render, int clientWidth, int clientHeight,
                                   int* outWidth, int* outHeight, Failure* failure = nullptr);

// The picture at twice that size, drawn offscreen with the current camera.
unsigned char* CaptureForPrint(COPGLRender& render, int clientWidth, int clientHeight,
                               int* outWidth, int* outHeight, Failure* failure = nullptr);
