/*
 * Keeps the installed registry in one file-level pointer; install swaps it and returns the old
 * one, owning neither.
 */
#include "controls/WindowMenuRegistry.h"

namespace {
WindowMenuRegistry *g_registry = nullptr;
}

WindowMenuRegistry *WindowMenuRegistry::current()
{
    return g_registry;
}

WindowMenuRegistry *WindowMenuRegistry::install(WindowMenuRegistry *registry)
{
    WindowMenuRegistry *previous = g_registry;
    g_registry = registry;
    return previous;
}
