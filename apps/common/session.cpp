/*
 * Builds the world a front end runs and takes it down again. The constructor settles the content
 * and data directories, fills the behaviour registry, creates the world on top of both, then gives
 * it a photo album, optional test ad networks and a scene loader, through which start() loads a
 * scene. Teardown runs the other way, and a data directory made here is deleted whether the
 * session ends normally or its constructor throws.
 */
#include "common/session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "common/sketch_camera.h"
#include "engine/photo_album.h"
#include "game/registration.h"

#ifndef SALON_DEFAULT_CONTENT_DIR
#error "SALON_DEFAULT_CONTENT_DIR must name the project's content directory"
#endif

namespace apps {

std::filesystem::path defaultContentDirectory() { return SALON_DEFAULT_CONTENT_DIR; }

namespace {

std::filesystem::path makeTemporaryDirectory() {
    // mkdtemp replaces the X's in place, so it needs a writable string; afterwards the same string
    // holds the path of the new directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-data-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary data directory: " + std::string(std::strerror(errno)));
    return pattern;
}

}  // namespace

bool isAdsMode(std::string_view mode) {
    // The parsed value is dropped, since only success matters here; the constructor parses again
    // to use it.
    engine::TestAdMode parsed{};
    return mode == "none" || engine::parseTestAdMode(mode, parsed);
}

Session::Session(SessionOptions options) : options_(std::move(options)) {
    if (options_.contentDirectory.empty()) options_.contentDirectory = defaultContentDirectory();
    if (options_.dataDirectory.empty()) {
        dataDirectory_ = makeTemporaryDirectory();
        ownsDataDirectory_ = true;
    } else {
        dataDirectory_ = options_.dataDirectory;
        // With an error_code the call does not throw on a filesystem error, and a directory that
        // already exists is not an error.
        std::error_code ec;
        std::filesystem::create_directories(dataDirectory_, ec);
        if (ec)
            throw std::runtime_error("cannot create the data directory " + dataDirectory_.string() + ": " +
                                     ec.message());
    }
    try {
        game::registerBehaviours(registry_);
        if (options_.extraRegistration) options_.extraRegistration(registry_);
        engine::WorldOptions worldOptions;
        worldOptions.dataDirectory = dataDirectory_;
        worldOptions.contentDirectory = options_.contentDirectory;
        worldOptions.seed = options_.seed;
        world_ = std::make_unique<engine::World>(worldOptions);
        world_->camera().setScreenSize(options_.screenWidth, options_.screenHeight);
        // The pictures a child keeps, beside the store; the window's own camera
        // replaces the plain one of a host that draws nothing.
        engine::PhotoAlbum& album = engine::photoAlbum(*world_);
        album.open(dataDirectory_ / engine::PhotoAlbum::kDirectoryName, &world_->log(), world_->store().writable());
        album.setCamera(sketchCamera(*world_));
        if (options_.adsMode != "none") {
            engine::TestAdOptions ads;
            if (!engine::parseTestAdMode(options_.adsMode, ads.mode))
                throw std::runtime_error("unknown ads mode \"" + options_.adsMode +
                                         "\" (fill, nofill, offline or none)");
            ads.delay = options_.adsDelay;
            ads.videoResult = options_.videoResult;
            testAds_ = engine::TestAdNetworks::install(*world_, ads);
        }
        loader_ = std::make_unique<engine::SceneLoader>(options_.contentDirectory, registry_, world_->assets());
        world_->setSceneProvider(loader_.get());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the clean-up has to happen here.
        // The world's store lives in the data directory, so the world goes first. A directory
        // named by the caller is left in place.
        testAds_.reset();
        world_.reset();
        if (ownsDataDirectory_) {
            // Errors of the removal are dropped so that the exception rethrown below stays the one
            // the caller sees.
            std::error_code ec;
            std::filesystem::remove_all(dataDirectory_, ec);
        }
        throw;
    }
}

Session::~Session() {
    // The loader refers to the world's asset table, so it goes first; the
    // world (and its store) goes before its data directory is removed.
    if (world_) world_->setSceneProvider(nullptr);
    loader_.reset();
    testAds_.reset();
    world_.reset();
    if (ownsDataDirectory_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDirectory_, ec);
    }
}

bool Session::start(const std::string& firstScene) {
    return world_->loadSceneNow(firstScene) == engine::SceneProvider::Failure::None;
}

}  // namespace apps
