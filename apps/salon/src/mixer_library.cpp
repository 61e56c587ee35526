#include "mixer_library.h"

#include <utility>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace frontend {

MixerLibrary::MixerLibrary(Loader load, bool background) : load_(std::move(load)) {
    if (background)
        worker_ = std::thread([this] { run(); });
    else
        run();
}

MixerLibrary::~MixerLibrary() { wait(); }

void MixerLibrary::run() {
    ok_ = load_(table_, error_);
    if (!ok_) table_ = MixerFunctions{};
    done_.store(true, std::memory_order_release);
}

const MixerFunctions* MixerLibrary::wait() {
    {
        std::lock_guard<std::mutex> lock(joining_);
        if (worker_.joinable()) worker_.join();
    }
    return ok_ ? &table_ : nullptr;
}

MixerLibrary::Loader MixerLibrary::fromFile(std::string file) {
#ifdef __EMSCRIPTEN__
    (void)file;
    return [](MixerFunctions& table, std::string&) {
#define SALON_MIXER_LINKED(member, function) table.member = &function;
        SALON_MIXER_FUNCTIONS(SALON_MIXER_LINKED)
#undef SALON_MIXER_LINKED
        return true;
    };
#else
    return [file](MixerFunctions& table, std::string& error) {
        // Every symbol bound now, on this thread, so that no first call on
        // the main thread stops to look one up.
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            error = why != nullptr ? why : "cannot load " + file;
            return false;
        }
        bool whole = true;
        const auto bind = [&](auto& member, const char* name) {
            member = reinterpret_cast<std::remove_reference_t<decltype(member)> >(dlsym(library, name));
            if (member == nullptr && whole) {
                error = file + " has no " + name;
                whole = false;
            }
        };
#define SALON_MIXER_BIND(member, function) bind(table.member, #function);
        SALON_MIXER_FUNCTIONS(SALON_MIXER_BIND)
#undef SALON_MIXER_BIND
        if (whole) {
            const SDL_version* v = table.linkedVersion();
            if (v == nullptr || v->major != SDL_MIXER_MAJOR_VERSION) {
                error = file + " is not version " + std::to_string(SDL_MIXER_MAJOR_VERSION) + " of the library";
                whole = false;
            }
        }
        // A library that will not serve is let go of again.
        if (!whole) dlclose(library);
        return whole;
    };
#endif
}

std::shared_ptr<MixerLibrary> MixerLibrary::shared() {
#ifdef __EMSCRIPTEN__
    static const auto library = std::make_shared<MixerLibrary>(fromFile(kFile), false);
#else
    static const auto library = std::make_shared<MixerLibrary>(fromFile(kFile), true);
#endif
    return library;
}

}  // namespace frontend
