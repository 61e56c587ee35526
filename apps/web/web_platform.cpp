#include "web_platform.h"

#include <emscripten.h>

namespace frontend {

void WebPlatform::pageHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    const double real = sdl_->now();
    if (hidden)
        hiddenSince_ = real;
    else
        hiddenTotal_ += real - hiddenSince_;
}

double WebPlatform::now() {
    const double real = sdl_->now();
    return (hidden_ ? hiddenSince_ : real) - hiddenTotal_;
}

DeviceInput WebPlatform::pollInput() {
    DeviceInput in = sdl_->pollInput();
    if (backPending_) {
        in.backHeld = true;
        backPending_ = false;
    }
    in.quit = false;  // a page is never closed from inside; leaving is the game's own quit
    return in;
}

void WebPlatform::offerPicture(const std::filesystem::path& file) {
    // The file's bytes from the page's file system, handed to the browser as
    // a download of that name.
    EM_ASM(
        {
            const path = UTF8ToString($0);
            let bytes;
            try {
                bytes = FS.readFile(path);
            } catch (e) {
                console.error("salon: cannot read " + path + ": " + e);
                return;
            }
            const link = document.createElement("a");
            link.href = URL.createObjectURL(new Blob([bytes], {
                type:
                    "image/png"
            }));
            link.download = path.substring(path.lastIndexOf("/") + 1);
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(
                function() { URL.revokeObjectURL(link.href); }, 60000);
        },
        file.c_str());
}

}  // namespace frontend
