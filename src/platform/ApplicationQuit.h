#pragma once

#include <functional>

// A request to end the application with an exit code. The default handler
// leaves the event loop with that code (also when the loop has not started yet),
// once the windows that were made modal after the request have been closed;
// tests install their own. The last request is remembered.
class ApplicationQuit {
public:
    static void request(int exitCode);
    static bool requested();
    static int exitCode();
    static void reset();
    static void setHandler(std::function<void(int)> handler); // empty: the default
};
