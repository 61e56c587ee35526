/*
 * Owns the game's objects and drives them through frames in a fixed order, from admitting
 * newcomers to destruction and at most one queued scene load. Removal takes two steps: marking
 * sets flags that the walks skip, and flushDestroyed later takes the pointers out of the world's
 * lists before freeing anything. New behaviours likewise wait in a joining list until the next
 * frame begins. Callbacks may change the world while a list is being walked, which is why many
 * loops use indexes and some fix their count beforehand. Observers hear of scene loads, events,
 * store changes and app requests.
 */
#include "engine/world.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/registry.h"
#include "world_internal.h"

namespace engine {

namespace {

std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

}  // namespace

World::World(WorldOptions options)
    : options_(std::move(options)), random_(options_.seed), index_(std::make_unique<Index>()) {
    tweens_ = std::make_unique<TweenService>(*this);
    store_ = std::make_unique<IntStore>(options_.dataDirectory, &log_);
    // This callback and the fault handler below capture the world's address, so the world must
    // stay where it was constructed.
    store_->setListener([this](std::string_view key, int value) {
        // Walked by index because an observer may add another while being told, and the growing
        // vector could invalidate iterators.
        for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onStoreSet(key, value);
    });
    sequences_.setFaultHandler([this](const Behaviour* owner, std::string_view sequence, std::string_view what) {
        const std::string label = "sequence " + std::string(sequence);
        reportFault(owner, std::string_view(label), what);
    });
}

World::~World() {
    // Runs and tweens first: they refer to behaviours and objects.
    sequences_.endAll();
    tweens_->clear();
    // Lowered while the objects still exist, so a holder of the lifetime record can tell that its
    // object is gone.
    for (auto& o : objects_) o->lifetime_->alive = false;
    // These lists hold plain pointers to behaviours owned by the objects, so they are emptied
    // before objects_ frees the owners.
    behaviours_.clear();
    joining_.clear();
    byType_.clear();
    objects_.clear();
}

// --- frames --------------------------------------------------------------------

void World::runFrame(double now) {
    Index& ix = *index_;
    // While this is set, loadSceneNow queues its load instead of replacing the scene under the
    // running walks.
    ix.inFrame = true;
    ++frame_;
    if (frame_ == 1) log_.dropHeld();  // the hosts attached their sinks by now
    // The first frame has no earlier time to measure from. Later, a clock that steps back gives 0
    // instead of a negative step: from 2.0 to 1.9 counts as 0.
    deltaTime_ = frame_ == 1 ? 0.0 : std::max(0.0, now - time_);
    time_ = now;
    // Set before the tasks and callbacks below, since those can start sequences.
    sequences_.setClock(now, frame_);

    // 1. input
    joinNewcomers();
    guardedCall(*this, nullptr, CallbackKind::MainThreadTask, [this, now] { app_.drain(now); });
    // 2. pointer callbacks
    processPointer();
    // 3. starts
    runStarts();
    // 4. per-frame callbacks
    runUpdates();
    // 5. timed sequences
    sequences_.resumeDue();
    // 6. tweens
    guardedCall(*this, nullptr, CallbackKind::Tweens, [this, now] { tweens_->advance(now); });
    // 7. contacts and particles
    physicsStep();
    deliverContacts();
    // 8. end of frame
    endOfFrame();
    // Lowered after endOfFrame, so a loadSceneNow made while a queued scene is being built is
    // itself queued for the next frame.
    ix.inFrame = false;
}

void World::joinNewcomers() {
    Index& ix = *index_;
    for (Behaviour* b : joining_) {
        // Dropping the pointer here frees nothing; flushDestroyed releases the behaviour itself.
        if (b->removed_) continue;
        b->joined_ = true;
        behaviours_.push_back(b);
        ix.unstarted.push_back(b);
    }
    joining_.clear();
    // Objects created by what runs below (observers) join next frame.
    const size_t count = ix.newcomers.size();
    // From now on onActiveChanged starts an object's sound and particles when it becomes active,
    // which covers those skipped below for being inactive.
    for (size_t i = 0; i < count; ++i) ix.newcomers[i]->joined_ = true;
    for (size_t i = 0; i < count; ++i) {
        GameObject* o = ix.newcomers[i];
        if (!o->destroyRequested_ && o->activeInHierarchy_) playOnStart(*o);
    }
    // Takes off just the entries handled above; those added meanwhile stay at the front for the
    // next frame.
    ix.newcomers.erase(ix.newcomers.begin(), ix.newcomers.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::runStarts() {
    // The list does not change during the walk: additions wait in joining_,
    // removals only set a flag. A behaviour whose object is inactive, or that
    // is disabled, stays for a later frame.
    auto& unstarted = index_->unstarted;
    const size_t count = unstarted.size();
    // Behaviours that must wait are moved to the front in order. If the second and fourth of five
    // wait, they end up in slots 0 and 1 and the list is cut to 2.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = unstarted[i];
        if (b->started_ || b->removed_) continue;
        const GameObject& o = *b->object_;
        if (!b->enabled_ || !o.activeInHierarchy_ || o.destroyRequested_) {
            unstarted[kept++] = b;
            continue;
        }
        // Set before the call, so a start that fails still counts as started and is not tried
        // again next frame.
        b->started_ = true;
        guardedCall(*this, b, CallbackKind::Start, [b] { b->start(); });
    }
    unstarted.resize(kept);
}

void World::runUpdates() {
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // A behaviour removed earlier in this walk is still in the list, with its flag set, until
        // flushDestroyed takes it out.
        if (!b->started_ || b->removed_ || !b->enabled_) continue;
        const GameObject& o = *b->object_;
        if (!o.activeInHierarchy_ || o.destroyRequested_) continue;
        guardedCall(*this, b, CallbackKind::Update, [b] { b->update(); });
    }
}

void World::endOfFrame() {
    Index& ix = *index_;
    flushDestroyed();
    if (!pendingLoad_) return;
    std::string name = std::move(*pendingLoad_);
    // Emptied before the load runs, so a request made while the new scene wakes up is kept for the
    // end of the next frame.
    pendingLoad_.reset();
    if (!ix.replacedLoads.empty()) {
        std::string line = "several scene loads were asked for in frame " + std::to_string(frame_) + ": loading " +
                           inQuotes(name) + ", dropping ";
        // After requests for A, B and C in one frame, C is loaded and the warning lists A and B as
        // dropped.
        for (size_t i = 0; i < ix.replacedLoads.size(); ++i) {
            if (i > 0) line += ", ";
            line += inQuotes(ix.replacedLoads[i]);
        }
        ix.replacedLoads.clear();
        log_.warning(line);
    }
    applySceneLoad(name);
}

// --- objects -------------------------------------------------------------------

GameObject& World::createObject(std::string name, GameObject* parent) {
    // The rising number records creation order, which the name index, collider list and playing
    // list are sorted by.
    auto owned = std::make_unique<GameObject>(*this, nextOrder_++, std::move(name));
    GameObject& o = *owned;
    // Set before the caller can add behaviours, so onBehaviourAdded puts them in the joining list
    // instead of treating the object as one outside the world.
    o.registered_ = true;
    if (parent != nullptr) {
        o.parent_ = parent;
        parent->addChild(o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    }
    objects_.push_back(std::move(owned));
    index_->newcomers.push_back(&o);
    // A child born under a dying parent must die with it; otherwise it would outlive the parent it
    // points to. It never enters the name index.
    if (parent != nullptr && parent->destroyRequested_) {
        markDestroyed(o);
        destroyQueue_.push_back(&o);
    } else if (o.activeInHierarchy_) {
        // Inactive objects stay out of the name index, so find does not see them until they are
        // activated.
        indexInsert(o);
    }
    return o;
}

// The object disappears from lookups and callbacks at once, but its memory stays valid until the
// next flushDestroyed. A second request does nothing.
void World::destroy(GameObject& object) {
    if (object.destroyRequested_ || !object.registered_) return;
    markDestroyed(object);
    destroyQueue_.push_back(&object);
}

// Marks the whole subtree, ending the sequences of its behaviours and taking its objects out of
// the name index. It frees nothing, so it can run while lists are being walked.
void World::markDestroyed(GameObject& o) {
    o.destroyRequested_ = true;
    if (o.indexed_) indexRemove(o);
    for (auto& b : o.behaviours_) {
        if (b->removed_) continue;
        b->removed_ = true;
        sequences_.endRunsOf(*b);
    }
    dirtyBehaviours_ = true;
    // A child already marked has had its own subtree marked too, so it can be skipped.
    for (size_t i = 0; i < o.children_.size(); ++i)
        if (!o.children_[i]->destroyRequested_) markDestroyed(*o.children_[i]);
}

// Frees the object before returning, along with everything else already marked, so pointers to any
// of those are dead afterwards.
void World::destroyNow(GameObject& object) {
    if (!object.registered_) return;
    if (!object.destroyRequested_) {
        markDestroyed(object);
        destroyQueue_.push_back(&object);
    }
    flushDestroyed();
}

void World::flushDestroyed() {
    Index& ix = *index_;
    if (!dirtyBehaviours_ && destroyQueue_.empty() && ix.removed.empty()) return;
    // Pointers are still valid here; nothing has been freed yet.
    const auto isRemoved = [](const Behaviour* b) { return b->removed_; };
    // The lists let go first, because the predicate reads each behaviour's flag and needs it still
    // in memory.
    std::erase_if(behaviours_, isRemoved);
    std::erase_if(joining_, isRemoved);
    std::erase_if(ix.unstarted, isRemoved);
    for (auto& entry : byType_) std::erase_if(entry.second, isRemoved);
    dirtyBehaviours_ = false;

    // Behaviours removed from objects that live on.
    for (Behaviour* b : ix.removed) {
        GameObject* o = b->object_;
        // Erasing it here would gain nothing, as the object's own removal frees its behaviours.
        if (o->destroyRequested_) continue;  // freed with its object below
        std::erase_if(o->behaviours_, [b](const std::unique_ptr<Behaviour>& p) { return p.get() == b; });
    }
    ix.removed.clear();

    if (destroyQueue_.empty()) return;
    // The queue tells just that something was marked. The sweep goes by each object's flag, and so
    // also finds children that were never queued.
    destroyQueue_.clear();
    std::erase_if(ix.newcomers, [](const GameObject* o) { return o->destroyRequested_; });
    std::erase_if(ix.colliders, [](const GameObject* o) { return o->destroyRequested_; });
    std::erase_if(ix.playing, [](const ParticleSystem* p) { return p->object().destroyRequested_; });
    for (auto& owned : objects_) {
        GameObject& o = *owned;
        if (!o.destroyRequested_) continue;
        tweens_->removeTweensOf(o);
        o.lifetime_->alive = false;
        // A surviving parent must drop its pointer to the child. A dying parent needs no such
        // care, since its child list goes with it.
        if (o.parent_ != nullptr && !o.parent_->destroyRequested_) o.parent_->removeChild(o);
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested_; });
}

namespace {

// Keeps a list in authored order when an object joins it late.
template <class T, class OrderOf>
void insertByOrder(std::vector<T*>& list, T* item, OrderOf orderOf) {
    // Among orders 2, 5 and 9, an item of order 7 lands between 5 and 9.
    const auto at = std::upper_bound(list.begin(), list.end(), orderOf(item),
                                     [&](std::uint64_t order, const T* x) { return order < orderOf(x); });
    list.insert(at, item);
}

}  // namespace

void World::onColliderAdded(GameObject& o) {
    insertByOrder(index_->colliders, &o, [](const GameObject* x) { return x->order_; });
}

void World::onParticlesPlayed(ParticleSystem& system) {
    // The flag keeps a system that is played again from being listed twice.
    if (system.listed_ || !system.object().registered_) return;
    system.listed_ = true;
    insertByOrder(index_->playing, &system, [](const ParticleSystem* x) { return x->object().order_; });
}

// Pools and scratch sized for the scene just made, so that its event frames
// (a first play, the contacts at their peak) do not allocate.
void World::prepareForScene() {
    std::size_t systems = 0;
    for (const auto& o : objects_)
        if (ParticleSystem* p = o->find<ParticleSystem>()) {
            p->reservePool();
            ++systems;
        }
    index_->playing.reserve(systems);  // a first play joins the list of playing systems
    index_->reserveForScene();
}

// Runs when an object joins the world active and again whenever a joined object is reactivated, so
// playback starts anew each time.
void World::playOnStart(GameObject& o) {
    if (AudioSource* a = o.find<AudioSource>(); a != nullptr && a->playOnStart) a->play();
    if (ParticleSystem* p = o.find<ParticleSystem>(); p != nullptr && p->playOnStart) p->play();
}

// --- the name index --------------------------------------------------------------

void World::indexInsert(GameObject& o) {
    auto& byName = index_->byName;
    auto it = byName.find(std::string_view(o.name_));
    // A key string is built just for a name not seen before; the lookup itself works on a view.
    if (it == byName.end()) it = byName.emplace(o.name_, std::vector<GameObject*>{}).first;
    auto& list = it->second;
    // Keeps namesakes in creation order, so find returns the oldest active one even if it was
    // switched off and on again.
    const auto at = std::upper_bound(list.begin(), list.end(), o.order_,
                                     [](std::uint64_t order, const GameObject* x) { return order < x->order_; });
    list.insert(at, &o);
    o.indexed_ = true;
}

void World::indexRemove(GameObject& o) {
    auto& byName = index_->byName;
    // The emptied list stays under its name, and find treats it as no match. The next scene load
    // clears such entries out.
    if (auto it = byName.find(std::string_view(o.name_)); it != byName.end()) std::erase(it->second, &o);
    o.indexed_ = false;
}

// Needs the old name because the object is still filed under it, while indexInsert files it under
// the name it has now. An object that is not indexed picks up its new name when activated.
void World::onRenamed(GameObject& o, const std::string& oldName) {
    if (!o.indexed_) return;
    auto& byName = index_->byName;
    if (auto it = byName.find(std::string_view(oldName)); it != byName.end()) std::erase(it->second, &o);
    indexInsert(o);
}

void World::onActiveChanged(GameObject& o) {
    if (o.activeInHierarchy_) {
        if (o.destroyRequested_) return;
        if (!o.indexed_) indexInsert(o);
        // An object that has not joined yet is left to joinNewcomers, which plays it at the start
        // of a frame.
        if (o.joined_) playOnStart(o);
        return;
    }
    if (o.indexed_) indexRemove(o);
    // Deactivation ends running sequences for good; reactivating the object does not resume them.
    for (size_t i = 0; i < o.behaviours_.size(); ++i) {
        Behaviour& b = *o.behaviours_[i];
        if (!b.removed_) sequences_.endRunsOf(b);
    }
}

GameObject* World::find(std::string_view name) const {
    const auto& byName = index_->byName;
    auto it = byName.find(name);
    if (it == byName.end() || it->second.empty()) return nullptr;
    return it->second.front();
}

// For callers that cannot go on without the object: where find returns null, this throws a
// ContentError naming what was sought.
GameObject& World::get(std::string_view name) const {
    if (GameObject* o = find(name)) return *o;
    throw ContentError("no active object named " + inQuotes(name));
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o->parent_ == nullptr && !o->destroyRequested_) out.push_back(o.get());
    return out;
}

// Objects marked for destruction stop counting at once, even though they remain in objects_ until
// the flush.
size_t World::objectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyRequested_; }));
}

// --- behaviours --------------------------------------------------------------------

void World::onBehaviourAdded(Behaviour& b) {
    GameObject& o = *b.object_;
    // An object the world does not hold gets its awake straight away, but its behaviour joins no
    // list and so receives no start or update from the frame walks.
    if (!o.registered_) {
        b.awoken_ = true;
        guardedCall(*this, &b, CallbackKind::Awake, [&b] { b.awake(); });
        return;
    }
    if (o.destroyRequested_) {
        b.removed_ = true;  // freed with its object; gets nothing
        return;
    }
    joining_.push_back(&b);
    // typeid on the reference yields the concrete class, so the behaviour is filed under its own
    // type and not under Behaviour.
    byType_[std::type_index(typeid(b))].push_back(&b);
    // While a scene is being built, waking is put off until applySceneLoad has all its objects in
    // place.
    if (!index_->instantiating) awaken(b);
}

// Called for a single behaviour whose object may live on. The removed list lets flushDestroyed
// find it and erase it from its owner.
void World::onBehaviourRemoved(Behaviour& b) {
    b.removed_ = true;
    sequences_.endRunsOf(b);
    index_->removed.push_back(&b);
    dirtyBehaviours_ = true;
}

void World::awaken(Behaviour& b) {
    if (b.awoken_ || b.removed_) return;
    // Set before the call, so nothing that awake triggers can wake the same behaviour twice.
    b.awoken_ = true;
    guardedCall(*this, &b, CallbackKind::Awake, [&b] { b.awake(); });
}

// --- scenes --------------------------------------------------------------------------

void World::loadScene(std::string_view name) {
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onSceneRequested(name);
    // The latest request wins; earlier ones are remembered for the warning in endOfFrame.
    if (pendingLoad_) index_->replacedLoads.push_back(std::move(*pendingLoad_));
    pendingLoad_ = std::string(name);
}

SceneProvider::Failure World::loadSceneNow(std::string_view name) {
    if (index_->inFrame) {
        // Not in the middle of a frame: the lists being walked must not change.
        loadScene(name);
        // Here None means that the load was queued, not that it succeeded; the outcome is known
        // once the frame ends.
        return SceneProvider::Failure::None;
    }
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onSceneRequested(name);
    applySceneLoad(std::string(name));
    return lastFailure_;
}

void World::applySceneLoad(const std::string& name) {
    Index& ix = *index_;
    SceneProvider::Failure failure = SceneProvider::Failure::None;
    std::string error;
    std::unique_ptr<PreparedScene> prepared;
    if (provider_ == nullptr) {
        failure = SceneProvider::Failure::NotFound;
        error = "cannot load scene " + inQuotes(name) + ": no scene provider";
    } else {
        try {
            // Preparation comes before anything is torn down, so a scene that cannot be loaded
            // leaves the current one running untouched.
            prepared = provider_->prepare(name, failure, error);
        } catch (const std::exception& e) {
            prepared.reset();
            failure = SceneProvider::Failure::Invalid;
            error = "cannot load scene " + inQuotes(name) + ": " + e.what();
        }
    }
    if (!prepared) {
        // A provider may return nothing without giving a reason, so both the failure code and the
        // message get a fallback.
        if (failure == SceneProvider::Failure::None) failure = SceneProvider::Failure::Invalid;
        if (error.empty()) error = "cannot load scene " + inQuotes(name);
        log_.error(error);
        lastFailure_ = failure;
        return;
    }

    // Replace the scene: every object not kept across loads goes, with its
    // sequences and tweens.
    for (auto& owned : objects_) {
        GameObject& o = *owned;
        // Roots alone are tested, and markDestroyed takes their children along. A keep flag on a
        // child therefore does not save it from its root's removal.
        if (o.parent_ == nullptr && !o.destroyRequested_ && !o.keepAcrossLoads_) {
            markDestroyed(o);
            destroyQueue_.push_back(&o);
        }
    }
    flushDestroyed();
    std::erase_if(ix.byName, [](const auto& entry) { return entry.second.empty(); });
    // The press state may refer to the scene just removed, so no press carries over into the new
    // one.
    pressed_ = {};
    pressedButton_ = {};
    pressedButtonUnder_ = false;
    input_.sceneLoaded();

    sceneName_ = name;
    ix.instantiating = true;
    // A prepared scene cannot fail here (every check ran in prepare); should a
    // provider's build throw all the same, the load is reported as failed.
    failure = SceneProvider::Failure::None;
    try {
        prepared->instantiate(*this);
    } catch (const std::exception& e) {
        log_.error("error while building scene " + inQuotes(name) + ": " + e.what());
        // The load goes on after this: whatever was built stays, is woken, and observers are still
        // told.
        failure = SceneProvider::Failure::Invalid;
    }
    // Cleared before the waking loop, so a behaviour added by another's awake is woken on the
    // spot.
    ix.instantiating = false;
    // Wake what the scene did not wake itself, in the order added.
    for (size_t i = 0; i < joining_.size(); ++i) awaken(*joining_[i]);
    prepareForScene();
    lastFailure_ = failure;
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onSceneLoaded(name);
}

// --- services ----------------------------------------------------------------------

void World::openUrl(std::string_view url) {
    app_.openUrl(std::string(url));
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onUrl(url);
}

void World::quit() {
    app_.quit();
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onQuit();
}

void World::addObserver(WorldObserver* observer) {
    // Refusing duplicates means an observer hears each event once. Only its pointer is kept, so it
    // must be removed before it is freed.
    if (observer == nullptr || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observers_.push_back(observer);
}

void World::removeObserver(WorldObserver* observer) { std::erase(observers_, observer); }

void World::emitEvent(std::string_view name, std::span<const WorldObserver::Field> fields) {
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->onEvent(name, fields);
}

void World::sendMessage(GameObject& target, std::string_view method, std::optional<int> argument) {
    // Fixed beforehand, so behaviours that a handler adds to the object are not considered for
    // this message.
    const size_t count = target.behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = target.behaviours_[i].get();
        if (b->removed_) continue;
        const BehaviourClass* cls = b->behaviourClass();
        if (cls == nullptr) continue;
        if (const HandlerInfo* h = cls->handler(method)) {
            // A message sent without an argument reaches the handler as 0, the same as one sent
            // with an explicit 0.
            const int arg = argument.value_or(0);
            guardedCall(*this, b, std::string_view(h->name), [h, b, arg] { h->call(*b, arg); });
            return;
        }
    }
    // Sequences are tried after every behaviour has been asked for a handler, so a handler on the
    // last one beats a sequence on the first. The argument is not passed to a sequence.
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = target.behaviours_[i].get();
        if (b->removed_) continue;
        const BehaviourClass* cls = b->behaviourClass();
        if (cls != nullptr && cls->sequence(method) != nullptr) {
            b->startSequence(method);
            return;
        }
    }
    log_.warning("no behaviour on object " + inQuotes(target.name()) + " has a handler or sequence named " +
                 inQuotes(method));
}

bool World::guarded(const Behaviour* behaviour, Callback callback, const std::function<void()>& fn) {
    return guardedCall(*this, behaviour, callback, fn);
}

void World::reportFault(const Behaviour* behaviour, Callback callback, std::string_view what) {
    std::string line = "error in scene " + inQuotes(sceneName_) + ": ";
    if (behaviour != nullptr) {
        line += behaviour->typeName();
        line += " on ";
        line += behaviour->object_ != nullptr ? inQuotes(behaviour->object_->name()) : std::string("no object");
        line += ", ";
    }
    line += callback.label();
    line += ": ";
    line += what;
    // In the callbacks the engine calls again and again, the same fault of
    // the same behaviour (the same content missing each time) is one line,
    // not sixty a second.
    if (behaviour != nullptr && callback.recurs()) {
        // Whole lines are compared, so a different message from the same behaviour is still
        // logged. The list lives on the behaviour, so another one with the same fault reports it
        // too.
        auto& seen = behaviour->reportedFaults_;
        if (std::find(seen.begin(), seen.end(), line) != seen.end()) return;
        seen.push_back(line);
    }
    log_.error(line);
}

GameObject* World::pressedObject() const {
    GameObject* o = pressed_.get();
    // A marked object may still be in memory until the flush, but callers should already see it as
    // gone.
    return o != nullptr && !o->destroyRequested_ ? o : nullptr;
}

}  // namespace engine
