/*
 * Runs an Xvfb server as a child process and lets a test look at and disturb the windows on it.
 * The constructor writes a small font, and an authority file if asked, into the given folder,
 * starts the server and waits for the display number it prints. The window methods each open a
 * short connection by the display's name, do one thing and close it. Window ids belong to the
 * server, so an id from one call can be passed to the next. A window id of 0 stands for no window
 * or no connection.
 */
#include "support/PrivateDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "support/ChildProcess.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"

namespace test {
namespace {

std::string programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // A name found in no folder still gives a path, so the caller never gets an empty string.
  return "/usr/bin/" + name;
}

// A bitmap font of the size SDL's message box asks the X server for: without
// one the box is not shown at all (it falls back to standard error).
void writeBoxFont(const std::string& folder) {
  // The same name has to stand in the font and in fonts.dir, as clients ask for the font by it.
  // Its 12 and c-60 say 12 pixels high and, in tenths, 6 wide, matching the cell below.
  const std::string name = "-misc-probe-medium-r-normal--12-120-75-75-c-60-iso8859-1";
  std::ostringstream bdf;
  bdf << "STARTFONT 2.1\nFONT " << name << "\nSIZE 12 75 75\nFONTBOUNDINGBOX 6 12 0 -2\n"
      << "STARTPROPERTIES 2\nFONT_ASCENT 10\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 95\n";
  // Codes 32 to 126 are 95 glyphs, the number the CHARS line announces.
  for (int c = 32; c < 127; ++c) {
    bdf << "STARTCHAR c" << c << "\nENCODING " << c << "\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 6 12 0 -2\nBITMAP\n";
    // Each row is one byte in hex: 78 is 01111000, so columns 1 to 4 of the 6 are set. Rows 2 to 9
    // are filled, which makes every character but the space a block with a gap around it.
    for (int row = 0; row < 12; ++row) bdf << (c != 32 && row >= 2 && row < 10 ? "78\n" : "00\n");
    bdf << "ENDCHAR\n";
  }
  bdf << "ENDFONT\n";
  TempDir::writeFile(folder + "/probe.bdf", bdf.str());
  // The server finds fonts in a folder through fonts.dir: a count, then a line with file and font
  // name.
  TempDir::writeFile(folder + "/fonts.dir", "1\nprobe.bdf " + name + "\n");
}

// The top-level windows of the display, oldest first.
std::vector<Window> topLevelWindows(Display* display) {
  std::vector<Window> windows;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // XQueryTree lists windows from the bottom of the stack to the top. A new window goes on top, so
  // this is the order of creation until something restacks them.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
    windows.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return windows;
}

std::vector<Window> shownWindows(Display* display) {
  std::vector<Window> shown;
  for (const Window window : topLevelWindows(display)) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
      shown.push_back(window);
  }
  return shown;
}

Window firstShown(Display* display) {
  const std::vector<Window> shown = shownWindows(display);
  return shown.empty() ? 0 : shown.front();
}

Window lastShown(Display* display) {
  const std::vector<Window> shown = shownWindows(display);
  return shown.empty() ? 0 : shown.back();
}

// An X authority file of one MIT-MAGIC-COOKIE-1 entry for any display: the
// server that reads it asks every client for that cookie.
void writeServerAuthority(const std::string& path) {
  auto counted = [](const std::string& bytes) {
    // Fields in an authority file have a two-byte length in front, high byte first: the 18 letters
    // of MIT-MAGIC-COOKIE-1 get 00 12.
    return std::string{char(bytes.size() >> 8), char(bytes.size() & 0xFF)} + bytes;
  };
  std::string cookie;
  for (int i = 0; i < 16; ++i) cookie += char(std::rand() & 0xFF);
  const std::string anyFamily("\xFF\xFF", 2);
  TempDir::writeFile(path, anyFamily + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") + counted(cookie));
}

} // namespace

PrivateDisplay::PrivateDisplay(const TempDir& folder, Access access, BoxFont font) {
  // Counts the displays of the whole process, so that several made in one folder don't share font
  // folders or authority files.
  static int made = 0;
  const std::string fonts = folder.file("fonts-" + std::to_string(++made));
  std::filesystem::create_directories(fonts);
  writeBoxFont(fonts);
  // built-ins stays in the path either way, since it holds the basic fonts the server itself
  // needs.
  const std::string fontPath = font == BoxFont::Given ? fonts + ",built-ins" : "built-ins";
  // With -displayfd 1 the server picks a free display number and prints it on standard output once
  // it is ready. -noreset keeps it from starting afresh whenever the last client leaves, as the
  // short connections here do.
  std::vector<std::string> args{"-displayfd", "1",   "-screen",  "0",   "1280x1024x24",
                                "-nolisten",  "tcp", "-noreset", "-fp", fontPath};
  if (access == Access::Authorised) {
    const std::string authority = folder.file("server-authority-" + std::to_string(made));
    writeServerAuthority(authority);
    args.insert(args.end(), {"-auth", authority});
  }
  server_ = std::make_unique<ChildProcess>(programOnPath("Xvfb"), args);
  // Waits for that line, so clients can connect by the time the constructor returns.
  number_ = server_->readLine(kHangGuardMs);
}

PrivateDisplay::~PrivateDisplay() = default;

int PrivateDisplay::serverPid() const { return server_ != nullptr ? int(server_->pid()) : -1; }

void PrivateDisplay::end() {
  // SIGTERM lets the server shut down in order, and the wait is bounded by the hang guard.
  server_->signal(SIGTERM);
  server_->wait(kHangGuardMs);
}

bool PrivateDisplay::killFirstWindowsClient() const {
  Display* display = XOpenDisplay(name().c_str());
  if (display == nullptr) return false;
  const std::vector<Window> windows = topLevelWindows(display);
  if (!windows.empty()) {
    // Cuts off the whole client that made the window, with its other windows too, whether or not
    // the window is mapped. The XSync makes sure the server has done so before this returns.
    XKillClient(display, windows.front());
    XSync(display, False);
  }
  XCloseDisplay(display);
  return !windows.empty();
}

unsigned long PrivateDisplay::shownWindow() const {
  Display* display = XOpenDisplay(name().c_str());
  if (display == nullptr) return 0;
  const Window window = firstShown(display);
  XCloseDisplay(display);
  return window;
}

unsigned long PrivateDisplay::lastShownWindow() const {
  Display* display = XOpenDisplay(name().c_str());
  if (display == nullptr) return 0;
  const Window window = lastShown(display);
  XCloseDisplay(display);
  return window;
}

std::pair<int, int> PrivateDisplay::windowSize(unsigned long window) const {
  std::pair<int, int> size{0, 0};
  Display* display = window != 0 ? XOpenDisplay(name().c_str()) : nullptr;
  if (display == nullptr) return size;
  // A window gone meanwhile has no size; Xlib's default handler would end the test.
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) != 0) size = {attributes.width, attributes.height};
  // Brings in errors still under way while the quiet handler is set; after the next line they
  // would reach the earlier one.
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return size;
}

std::vector<unsigned long> PrivateDisplay::screenArea(int x, int y, int width, int height) const {
  std::vector<unsigned long> colours;
  Display* display = XOpenDisplay(name().c_str());
  if (display == nullptr) return colours;
  // The area must lie within the 1280x1024 screen, or the server answers with an error. The root
  // window's image includes the windows shown on it.
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (image != nullptr) {
    // Goes row by row, so the pixel at column 1, row 2 of an area 4 wide is element 2 * 4 + 1 = 9.
    // The mask leaves the 24 colour bits.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) colours.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colours;
}

bool PrivateDisplay::destroyShownWindow() const { return destroyWindow(shownWindow()); }

bool PrivateDisplay::destroyWindow(unsigned long window) const {
  if (window == 0) return false;
  Display* display = XOpenDisplay(name().c_str());
  if (display == nullptr) return false;
  // The window must still exist, as no error handler is set here. Its client stays connected,
  // unlike in killFirstWindowsClient, and true means only that the request was sent.
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool PrivateDisplay::destroyLastShownWindow() const { return destroyWindow(lastShownWindow()); }

} // namespace test
