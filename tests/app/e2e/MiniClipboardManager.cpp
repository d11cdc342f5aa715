/*
 * Runs a tiny clipboard manager on its own thread and X connection. The constructor starts Run,
 * which claims CLIPBOARD_MANAGER, records in running whether that worked, and loops until the
 * destructor sets stop and joins. A SAVE_TARGETS request makes it convert the clipboard to
 * image/png into a property of its own window. The SelectionNotify that follows copies the bytes,
 * takes over the clipboard and answers the waiting request, after which it serves TARGETS and the
 * picture itself. It shares state with the test thread only through the atomic flags and the byte
 * count.
 */
#include "MiniClipboardManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace
{

// Tells the requestor how its request ended: property None means refused; any other property is
// where the answer was written on the requestor's window.
void Reply(Display* x, const XSelectionRequestEvent& request, Atom property)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(x, request.requestor, False, NoEventMask, &reply);
    XFlush(x);
}

} // namespace

// The thread is declared after the atomics, so they are initialised before Run reads them.
MiniClipboardManager::MiniClipboardManager(const std::string& display)
    : thread(&MiniClipboardManager::Run, this, display)
{
}

MiniClipboardManager::~MiniClipboardManager()
{
    // The loop sees stop only between events or when its 50 ms poll times out, so join waits about
    // that long.
    stop = true;
    thread.join();
}

void MiniClipboardManager::Run(std::string name)
{
    Display* x = XOpenDisplay(name.c_str());
    // Without a display, Run ends at once and Running() stays false.
    if (x == nullptr)
        return;
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(x, "CLIPBOARD_MANAGER", False);
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    const Atom saveTargets = XInternAtom(x, "SAVE_TARGETS", False);
    const Atom targets = XInternAtom(x, "TARGETS", False);
    const Atom png = XInternAtom(x, "image/png", False);
    const Atom fetched = XInternAtom(x, "MINI_MANAGER_PNG", False);
    XSetSelectionOwner(x, manager, window, CurrentTime);
    XSync(x, False);
    // Another manager may already hold the selection, so ownership is checked rather than assumed.
    running = XGetSelectionOwner(x, manager) == window;

    std::vector<unsigned char> picture;
    XSelectionRequestEvent pendingSave{};
    bool saving = false;
    while (!stop) {
        // Waiting with a timeout instead of blocking in XNextEvent keeps the stop flag checked.
        if (XPending(x) == 0) {
            pollfd poller{ConnectionNumber(x), POLLIN, 0};
            ::poll(&poller, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            // A program that leaves sets the clipboard to no owner: keep serving the picture,
            // as managers do when the clipboard is left empty.
            if (!picture.empty() && XGetSelectionOwner(x, clipboard) == None)
                XSetSelectionOwner(x, clipboard, window, CurrentTime);
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            // Only one fetch can be pending, so a second SAVE_TARGETS meanwhile is refused.
            if (request.selection == manager && request.target == saveTargets && saving) {
                Reply(x, request, None); // one hand-over at a time
            } else if (request.selection == manager && request.target == saveTargets) {
                // Fetch the picture from the clipboard's owner; answer when it is here.
                pendingSave = request;
                saving = true;
                // The result arrives later as a SelectionNotify on window naming fetched.
                XConvertSelection(x, clipboard, png, fetched, window, request.time);
                XFlush(x);
            } else if (request.selection == clipboard && request.target == targets) {
                const Atom offered[] = {targets, png};
                XChangeProperty(x, request.requestor, request.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(offered),
                                2);
                Reply(x, request, request.property);
            } else if (request.selection == clipboard && request.target == png &&
                       !picture.empty()) {
                XChangeProperty(x, request.requestor, request.property, png, 8, PropModeReplace,
                                picture.data(), static_cast<int>(picture.size()));
                Reply(x, request, request.property);
            } else {
                Reply(x, request, None);
            }
        } else if (event.type == SelectionNotify && saving &&
                   event.xselection.property == fetched) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // The length is counted in 32-bit units; True deletes the property once it is read.
            if (XGetWindowProperty(x, window, fetched, 0, 64 * 1024 * 1024, True, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                type == png && data != nullptr) {
                picture.assign(data, data + count);
                // Owning the clipboard lets the picture outlive the program that copied it.
                XSetSelectionOwner(x, clipboard, window, CurrentTime);
                storedBytes = picture.size();
                stored = true;
            }
            if (data != nullptr)
                XFree(data);
            saving = false;
            Reply(x, pendingSave, stored ? pendingSave.property : None);
        } else if (event.type == SelectionNotify && saving) {
            saving = false;
            Reply(x, pendingSave, None);
        }
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}
