// salon: the game in a window, on SDL2. See apps/salon/README-frontend.md.

#include <cstdio>
#include <string>
#include <vector>

#include "game_loop.h"
#include "options.h"
#include "sdl_platform.h"

// Turns the command line into a window and a game loop, and returns the loop's exit code to the
// shell. Each stage must succeed before the next: options are parsed, help is answered without
// making a window, the platform is created, and only then can the requested size be checked
// against it. A size that does not fit counts as a bad argument, not a window failure. The loop
// keeps a reference to the platform, so it is declared after it and destroyed first.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    frontend::Options options;
    std::string error;
    if (!frontend::parseOptions(args, options, error)) {
        std::fprintf(stderr, "salon: %s\n%s", error.c_str(), frontend::usage().c_str());
        return frontend::kExitBadArguments;
    }
    if (options.help) {
        std::fputs(frontend::usage().c_str(), stdout);
        return frontend::kExitOk;
    }

    frontend::SdlSettings settings;
    settings.width = options.screenWidth;
    settings.height = options.screenHeight;
    settings.fullscreen = options.fullscreen;
    settings.endsWithProcess = true;
    auto platform = frontend::SdlPlatform::create(settings, error);
    if (!platform) {
        std::fprintf(stderr, "salon: %s\n", error.c_str());
        return frontend::kExitNoWindow;
    }

    // Only a window the renderer can draw (asked of it, once it is made).
    if (!platform->drawableFits(error)) {
        std::fprintf(stderr, "salon: --screen %dx%d: %s\n", options.screenWidth, options.screenHeight, error.c_str());
        return frontend::kExitBadArguments;
    }

    frontend::GameLoop loop(options, *platform);
    const int code = loop.run();
    if (code != frontend::kExitOk && !loop.error().empty()) std::fprintf(stderr, "salon: %s\n", loop.error().c_str());
    return code;
}
