/*
 * Saves both matrices and replaces them with an orthographic pixel mapping; PopPixelSpace must
 * follow, restoring projection, then model-view.
 */
#include "render/PixelSpace.h"

#include <GL/gl.h>

void PushPixelSpace(int width, int height)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, 5.0, -5.0);
}

void PopPixelSpace()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
