#pragma once

// The heaviest frame of the spa: the shower held over the lathered head, its
// particles (80 a second, up to 60 alive) raining on the 35 bubbles, which are
// solid colliders then; every hit runs the rinse sensor (two log lines, the
// bubble 0.05 more transparent, the five wet drops 0.05 more opaque), and
// the shower's trigger collider overlaps bubbles too. Around it the rest of
// the scene runs as it does then: the per-frame check and the drying test,
// the glow pulses, a tool held by the pointer (a drag frame with its limits).
// The bubbles are lathered to an alpha so high that none is rinsed away
// during a run, so the frame stays the same.

#include <cstdint>
#include <string>

#include "common/session.h"
#include "engine/components.h"
#include "engine/frame_clock.h"
#include "engine/world.h"
#include "game/effects.h"

namespace bench {

class SpaShower {
public:
    // Where the pointer holds the shower's grip. Across the face: the spray
    // flies over the face onto the left of the head, so about 57 particles
    // are alive and each is tested against the 35 bubbles every frame while
    // they arrive at 1.3 a frame (the heaviest). On the crown: every particle
    // hits a bubble at once (as many hits, few alive).
    static constexpr engine::Vec3 kAcrossTheFace{2.0f, -1.0f, 0.0f};
    static constexpr engine::Vec3 kOnTheCrown{1.2f, 1.3f, 0.0f};
    // No shower at all: the scene 5 s after its start, nothing held.
    static constexpr engine::Vec3 kAtRest{0.0f, 0.0f, -1.0f};

    explicit SpaShower(int screenWidth = 720, int screenHeight = 1080, engine::Vec3 hold = kAcrossTheFace)
        : session_(options(screenWidth, screenHeight)) {
        if (!session_.start("SpaScene")) return;
        engine::World& w = world();
        step(1);
        if (hold.z < 0.0f) {
            step(300);
            ok_ = true;
            return;
        }
        // The lather is done (the spa script's closing sequence, by the name its
        // class registers): 3 s later the shower is open and the bubbles solid.
        for (engine::Behaviour* b : w.get("spascene").behaviours())
            if (b->typeName() == "SpaScene") b->startSequence("showerwork");
        step(181);
        for (int i = 1; i <= 35; ++i) w.get("buble" + std::to_string(i)).get<engine::SpriteRenderer>().color.a = 1.0e6f;
        // The pointer takes the shower by its grip and holds it there.
        pointer(w.get("shower").transform().position());
        step(1);
        pointer(hold);
        step(120);  // the particle pool full, every list at its peak
        ok_ = w.find("shower_use") != nullptr && w.get("shower_particl").get<engine::ParticleSystem>().isEmitting();
    }

    bool ok() const { return ok_; }
    engine::World& world() { return session_.world(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            world().runFrame(engine::frameTime(frame_, 60));
        }
    }
    // Particle hits so far: every hit makes each wet drop 0.05 more opaque.
    double hits() { return game::spriteAlpha(world().get("drp1")) / 0.05; }
    int liveParticles() {
        int n = 0;
        for (const engine::Particle& p : world().get("shower_particl").get<engine::ParticleSystem>().particles())
            n += p.alive ? 1 : 0;
        return n;
    }

private:
    static apps::SessionOptions options(int w, int h) {
        apps::SessionOptions o;
        o.contentDirectory = SALON_CONTENT_DIR;
        o.adsMode = "none";
        o.screenWidth = w;
        o.screenHeight = h;
        return o;
    }
    void pointer(engine::Vec3 at) { world().input().setPointer(true, world().camera().worldToScreenPoint(at)); }

    apps::Session session_;
    std::uint64_t frame_ = 0;
    bool ok_ = false;
};

}  // namespace bench
