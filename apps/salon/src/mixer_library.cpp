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

#ifdef __EMSCRIPTEN__

MixerLibrary::Loader MixerLibrary::system() {
    return [](MixerFunctions& table, std::string&) {
#define SALON_MIXER_LINKED(member, function) table.member = &function;
        SALON_MIXER_FUNCTIONS(SALON_MIXER_LINKED)
#undef SALON_MIXER_LINKED
        return true;
    };
}

#else

MixerLibrary::Loader MixerLibrary::system() { return bySoname({kSonames.begin(), kSonames.end()}); }

namespace {

// The table from a library mapped, every function of it there, and the
// library of the major version the game was built with.
bool bind(void* library, const std::string& soname, MixerFunctions& table, std::string& error) {
    bool whole = true;
    const auto one = [&](auto& member, const char* name) {
        member = reinterpret_cast<std::remove_reference_t<decltype(member)> >(dlsym(library, name));
        if (member == nullptr && whole) {
            error = soname + " has no " + name;
            whole = false;
        }
    };
#define SALON_MIXER_BIND(member, function) one(table.member, #function);
    SALON_MIXER_FUNCTIONS(SALON_MIXER_BIND)
#undef SALON_MIXER_BIND
    if (!whole) return false;
    const SDL_version* v = table.linkedVersion();
    if (v == nullptr || v->major != SDL_MIXER_MAJOR_VERSION) {
        error = soname + " is not version " + std::to_string(SDL_MIXER_MAJOR_VERSION) + " of the library";
        return false;
    }
    return true;
}

}  // namespace

MixerLibrary::Loader MixerLibrary::bySoname(std::vector<std::string> sonames) {
    return [sonames = std::move(sonames)](MixerFunctions& table, std::string& error) {
        error = "no library to load";
        for (const std::string& soname : sonames) {
            // Bound lazily, as a linked library is: binding every symbol of
            // the library and its codecs now costs more (1,800 relocations,
            // a few milliseconds) than the few the game calls do when first
            // called. The table's own functions are looked up below.
            void* library = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr) {
                const char* why = dlerror();
                error = why != nullptr ? why : "cannot load " + soname;
                continue;
            }
            if (bind(library, soname, table, error)) return true;
            // A library that will not serve is let go of again.
            dlclose(library);
            return false;
        }
        return false;
    };
}

#endif

std::shared_ptr<MixerLibrary> MixerLibrary::shared() {
#ifdef __EMSCRIPTEN__
    static const auto library = std::make_shared<MixerLibrary>(system(), false);
#else
    static const auto library = std::make_shared<MixerLibrary>(system(), true);
#endif
    return library;
}

}  // namespace frontend
