#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/drawn_pose.h"
#include "platform/io/log.h"

namespace platform {

namespace {
// A frame longer than this (a stall, a debugger, a suspended app) is not caught up.
constexpr double kMaxFrameSeconds = 0.25;
constexpr int kMaxCascade = 64;  // starts or destructions triggering more of the same
}  // namespace

Engine* Engine::current_ = nullptr;

Engine::Engine() {
    if (current_) throw std::logic_error("only one engine may exist at a time");
    current_ = this;
}

Engine::~Engine() {
    // Everything still alive is destroyed with its hooks, so services can let go of it.
    for (auto& o : objects_)
        if (!o->transform().parent()) o->destroyRequested_ = true, destroyQueue_.push_back(o.get());
    processDestroys();
    current_ = nullptr;
}

Engine& Engine::current() {
    if (!current_) throw std::logic_error("no engine is running");
    return *current_;
}

bool Engine::exists() {
    return current_ != nullptr;
}

void Engine::seed(uint64_t s) {
    random_.reseed(s, 1);
    cosmetic_.reseed(s, 2);
}

// ---- objects ---------------------------------------------------------------------------

GameObject& Engine::newObject(const std::string& name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& ref = *obj;
    ref.name_ = name;
    ref.serial_ = nextSerial_++;
    objects_.push_back(std::move(obj));
    indexAdd(byName_, ref.name_, &ref);
    indexAdd(byTag_, ref.tag_, &ref);
    if (parent) ref.transform().setParent(parent, false);
    return ref;
}

GameObject& Engine::createObject(const std::string& name, GameObject* parent) {
    GameObject* made = nullptr;
    batchCreate([&] { made = &newObject(name, parent); });
    return *made;
}

GameObject& Engine::build(const ObjectDef& def, GameObject* parent) {
    GameObject& obj = newObject(def.name, parent);
    obj.tag_ = def.tag;
    if (def.tag != "Untagged") {
        indexRemove(byTag_, "Untagged", &obj);
        indexAdd(byTag_, obj.tag_, &obj);
    }
    obj.layer_ = def.layer;
    obj.active_ = def.active;
    Transform& t = obj.transform();
    t.localPosition_ = def.position;
    t.localRotation_ = def.rotation;
    t.localScale_ = def.scale;
    for (const ObjectDef& c : def.children) build(c, &obj);
    // Components are set up once the whole tree exists, so they can refer to children.
    for (const auto& step : def.setup) step(obj);
    return obj;
}

GameObject& Engine::place(const ObjectDef& def, GameObject* parent) {
    GameObject* made = nullptr;
    batchCreate([&] { made = &build(def, parent); });
    return *made;
}

GameObject& Engine::spawn(const Template& t) {
    if (!t) throw MissingReferenceError("spawn of an unset template");
    return spawn(t, t->position, t->rotation, nullptr);
}

GameObject& Engine::spawn(const Template& t, Vec3 position, float rotation, GameObject* parent) {
    if (!t) throw MissingReferenceError("spawn of an unset template");
    GameObject* made = nullptr;
    batchCreate([&] {
        made = &build(*t, nullptr);
        made->setName(t->name + kCloneSuffix);
        made->transform().localPosition_ = position;
        made->transform().localRotation_ = rotation;
        if (parent) made->transform().setParent(parent, true);
    });
    return *made;
}

GameObject& Engine::spawnChild(const Template& t, GameObject& parent) {
    if (!t) throw MissingReferenceError("spawn of an unset template");
    GameObject* made = nullptr;
    batchCreate([&] {
        made = &build(*t, &parent);
        made->setName(t->name + kCloneSuffix);
    });
    return *made;
}

void Engine::batchCreate(const std::function<void()>& make) {
    size_t first = objects_.size();
    ++batchDepth_;
    try {
        make();
    } catch (...) {
        --batchDepth_;
        throw;
    }
    if (--batchDepth_ > 0) return;
    // Wake what was made, in creation order, parents before children.
    std::vector<Ref<GameObject>> made;
    for (size_t i = first; i < objects_.size(); ++i) made.emplace_back(objects_[i].get());
    for (auto& r : made)
        if (GameObject* o = r.get(); o && o->activeInHierarchy())
            for (size_t k = 0; k < o->components_.size(); ++k) activate(*o->components_[k]);
}

void Engine::componentAttached(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) behaviours_.push_back(b);
    if (batchDepth_ == 0 && c.owner_->activeInHierarchy()) activate(c);
}

void Engine::activate(Component& c) {
    if (c.destroyRequested_ || c.dying_) return;
    if (!c.awakened_) {
        c.awakened_ = true;
        guard(&c, "awake", [&] { c.awake(); });
    }
    if (c.enabled_ && !c.live_ && !c.destroyRequested_ && c.owner_->activeInHierarchy()) {
        c.live_ = true;
        guard(&c, "onEnable", [&] { c.onEnable(); });
        if (!c.started_ && !c.startQueued_ && dynamic_cast<Behaviour*>(&c)) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

void Engine::deactivate(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    guard(&c, "onDisable", [&] { c.onDisable(); });
}

void Engine::setObjectActive(GameObject& obj, bool active) {
    if (obj.active_ == active) return;
    bool was = obj.activeInHierarchy();
    obj.active_ = active;
    hierarchyActivityChanged(obj, was);
}

void Engine::hierarchyActivityChanged(GameObject& obj, bool wasActive) {
    bool now = obj.activeInHierarchy();
    if (now == wasActive) return;
    if (batchDepth_ > 0 && now) return;  // the batch wakes it when it ends
    std::vector<GameObject*> tree;
    collectTree(obj, tree);
    for (GameObject* o : tree) {
        if (o != &obj && !o->activeInHierarchy() && now) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            if (now) {
                activate(c);
            } else {
                deactivate(c);
                // Timed routines end when their object is deactivated.
                if (auto* b = dynamic_cast<Behaviour*>(&c)) stopRoutines(*b);
            }
        }
    }
}

void Engine::componentEnabledChanged(Component& c) {
    if (c.enabled_) {
        if (batchDepth_ == 0 && c.owner_->activeInHierarchy()) activate(c);
    } else {
        deactivate(c);
    }
}

void Engine::collectTree(GameObject& obj, std::vector<GameObject*>& out) {
    out.push_back(&obj);
    for (GameObject* c : obj.transform().children()) collectTree(*c, out);
}

void Engine::destroy(GameObject& obj, double delay) {
    if (delay > 0.0) {
        delayedDestroys_.push_back(
            {Ref<GameObject>(&obj), time_.ticks() + std::llround(delay * kTicksPerSecond)});
        return;
    }
    if (obj.destroyRequested_) return;
    obj.destroyRequested_ = true;
    destroyQueue_.push_back(&obj);
}

void Engine::destroy(Component& c) {
    if (c.destroyRequested_) return;
    c.destroyRequested_ = true;
    componentDestroyQueue_.push_back(&c);
}

void Engine::dontDestroyOnLoad(GameObject& obj) {
    obj.transform().root().persistent_ = true;
}

void Engine::indexAdd(std::unordered_map<std::string, std::vector<GameObject*>>& idx, const std::string& key,
                      GameObject* obj) {
    auto& v = idx[key];
    // Keep each list in creation order so that the first match is the oldest object.
    auto pos = std::upper_bound(v.begin(), v.end(), obj,
                                [](GameObject* a, GameObject* b) { return a->serial_ < b->serial_; });
    v.insert(pos, obj);
}

void Engine::indexRemove(std::unordered_map<std::string, std::vector<GameObject*>>& idx,
                         const std::string& key, GameObject* obj) {
    auto it = idx.find(key);
    if (it == idx.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
    if (v.empty()) idx.erase(it);
}

void Engine::renamed(GameObject& obj, const std::string& oldName) {
    indexRemove(byName_, oldName, &obj);
    indexAdd(byName_, obj.name_, &obj);
}

void Engine::retagged(GameObject& obj, const std::string& oldTag) {
    indexRemove(byTag_, oldTag, &obj);
    indexAdd(byTag_, obj.tag_, &obj);
}

GameObject* Engine::firstActive(const std::unordered_map<std::string, std::vector<GameObject*>>& idx,
                                const std::string& key) const {
    auto it = idx.find(key);
    if (it == idx.end()) return nullptr;
    for (GameObject* o : it->second)
        if (!o->dying_ && o->activeInHierarchy()) return o;
    return nullptr;
}

GameObject* Engine::find(const std::string& name) const {
    return firstActive(byName_, name);
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    return firstActive(byTag_, tag);
}

GameObject& Engine::require(const std::string& name) const {
    if (GameObject* o = find(name)) return *o;
    throw MissingReferenceError("no active object \"" + name + "\" in the scene");
}

GameObject& Engine::requireWithTag(const std::string& tag) const {
    if (GameObject* o = findWithTag(tag)) return *o;
    throw MissingReferenceError("no active object tagged \"" + tag + "\" in the scene");
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (!o->dying_ && o->activeInHierarchy()) out.push_back(o);
    return out;
}

// ---- destruction -----------------------------------------------------------------------

void Engine::destroyComponentNow(Component& c) {
    if (c.dying_) return;
    c.dying_ = true;
    deactivate(c);
    if (c.awakened_) guard(&c, "onDestroy", [&] { c.onDestroy(); });
}

void Engine::destroyNow(GameObject& root) {
    std::vector<GameObject*> tree;
    collectTree(root, tree);
    for (GameObject* o : tree) {
        if (o->dying_) continue;
        o->dying_ = true;
        for (size_t k = 0; k < o->components_.size(); ++k) destroyComponentNow(*o->components_[k]);
    }
}

void Engine::processDestroys() {
    for (int round = 0; round < kMaxCascade; ++round) {
        if (destroyQueue_.empty() && componentDestroyQueue_.empty()) break;
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        // Hooks first (they may destroy more), then the memory.
        std::vector<Ref<GameObject>> roots;
        for (GameObject* o : objs) roots.emplace_back(o);
        std::vector<Ref<Component>> single;
        for (Component* c : comps) single.emplace_back(c);
        for (auto& r : roots)
            if (GameObject* o = r.get()) destroyNow(*o);
        for (auto& r : single)
            if (Component* c = r.get()) destroyComponentNow(*c);

        // Forget the dying behaviours, routines and handlers.
        behaviours_.erase(
            std::remove_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return b->dying_; }),
            behaviours_.end());
        tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                    [](const Task& t) {
                                        Behaviour* b = t.owner.get();
                                        return !b || b->dying_;
                                    }),
                     tasks_.end());
        for (auto& inv : invocations_) {
            Behaviour* b = inv.owner.get();
            if (!b || b->dying_) inv.cancelled = true;
        }
        sceneHandlers_.erase(std::remove_if(sceneHandlers_.begin(), sceneHandlers_.end(),
                                            [](const SceneHandler& h) {
                                                Component* c = h.owner.get();
                                                return !c || c->dying_;
                                            }),
                             sceneHandlers_.end());

        // Free single components.
        for (auto& r : single) {
            Component* c = r.get();
            if (!c || c->owner_->dying_) continue;
            auto& list = c->owner_->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                       list.end());
        }
        // Free whole objects: detach the roots from their parents, unindex, release.
        for (auto& r : roots) {
            GameObject* o = r.get();
            if (!o) continue;
            if (GameObject* p = o->transform().parent(); p && !p->dying_) {
                auto& sibs = p->transform().children_;
                sibs.erase(std::remove(sibs.begin(), sibs.end(), o), sibs.end());
            }
        }
        bool any = false;
        for (auto& o : objects_)
            if (o->dying_) {
                any = true;
                indexRemove(byName_, o->name_, o.get());
                indexRemove(byTag_, o->tag_, o.get());
            }
        if (any)
            objects_.erase(
                std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->dying_; }),
                objects_.end());
    }
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::registerScene(int buildIndex, SceneDef def) {
    scenes_[buildIndex] = std::move(def);
}

void Engine::loadScene(int buildIndex) {
    if (!hasScene(buildIndex))
        throw std::out_of_range("there is no scene with build index " + std::to_string(buildIndex));
    pendingScene_ = buildIndex;
}

void Engine::loadSceneNow(int buildIndex) {
    if (!hasScene(buildIndex))
        throw std::out_of_range("there is no scene with build index " + std::to_string(buildIndex));
    doLoadScene(buildIndex);
}

void Engine::onSceneLoaded(Component& owner, std::function<void(int, int)> handler) {
    sceneHandlers_.push_back({Ref<Component>(&owner), std::move(handler)});
}

void Engine::offSceneLoaded(Component& owner) {
    Ref<Component> r(&owner);
    sceneHandlers_.erase(std::remove_if(sceneHandlers_.begin(), sceneHandlers_.end(),
                                        [&](const SceneHandler& h) { return h.owner == r; }),
                         sceneHandlers_.end());
}

void Engine::doLoadScene(int index) {
    phase_ = "scene load";
    for (Subsystem* s : subsystems_) s->sceneUnloading();
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->persistent_ && !o->dying_) {
            o->destroyRequested_ = true;
            destroyQueue_.push_back(o.get());
        }
    processDestroys();
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.target; }),
                           delayedDestroys_.end());
    activeScene_ = index;
    sceneLoads_.push_back(index);
    const SceneDef& def = scenes_.at(index);
    if (def.build) {
        try {
            batchCreate([&] { def.build(*this); });
        } catch (const std::exception& e) {
            reportError(nullptr, ("building scene " + std::to_string(index)).c_str(), e.what());
        }
    }
    // The scene-loaded notification: every new object has run its creation step, none has
    // run its before-the-first-frame step yet.
    auto handlers = sceneHandlers_;
    for (auto& h : handlers)
        if (Component* c = h.owner.get(); c && !c->dying_) guard(c, "scene loaded", [&] { h.fn(index, 0); });
}

// ---- routines and repeating calls ------------------------------------------------------

void Engine::startRoutine(Behaviour& owner, Routine routine, const char* name) {
    if (!routine.valid()) return;
    tasks_.push_back({Ref<Behaviour>(&owner), std::move(routine), name});
    // The routine runs at once up to its first wait.
    resumeTask(tasks_.back());
}

void Engine::resumeTask(Task& task) {
    // Copy what is needed: resuming may start new routines and move the task list.
    Behaviour* owner = task.owner.get();
    const char* name = task.name;
    // The coroutine frame does not move, so its promise stays valid across the resume.
    Routine::promise_type* promise = &task.routine.promise();
    auto handle = Routine::Handle::from_promise(*promise);
    handle.resume();
    if (promise->error) {
        std::exception_ptr e = promise->error;
        promise->error = nullptr;
        guard(owner, name, [&] { std::rethrow_exception(e); });
        // A failed routine is over.
        promise->wait = {Wait::Kind::NextFrame, 0.0};
        promise->dueTicks = -1;
    }
    if (!handle.done()) {
        promise->suspendedPass = pass_;
        promise->suspendedFrame = time_.frame_;
        if (promise->wait.kind == Wait::Kind::Seconds)
            promise->dueTicks = time_.ticks() + std::llround(promise->wait.seconds * kTicksPerSecond);
    }
}

void Engine::stopRoutines(Behaviour& owner) {
    Ref<Behaviour> r(&owner);
    for (auto& t : tasks_)
        if (t.owner == r) t.owner.reset();
}

void Engine::runScheduler(bool endOfFrame) {
    ++pass_;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task* t = &tasks_[i];
        Behaviour* owner = t->owner.get();
        if (!owner || owner->dying_ || t->routine.done()) continue;
        auto& p = t->routine.promise();
        if (p.suspendedPass == pass_ || p.dueTicks < 0) continue;
        // A wait for the end of the frame ends in this frame's end-of-frame pass (or the next
        // frame's, when it began in one); the others end in a later frame's routine pass, never
        // in the pass of the frame that began them.
        bool laterFrame = time_.frame_ > p.suspendedFrame;
        bool due = false;
        switch (p.wait.kind) {
            case Wait::Kind::EndOfFrame:
                due = endOfFrame;
                break;
            case Wait::Kind::NextFrame:
                due = !endOfFrame && laterFrame;
                break;
            case Wait::Kind::Seconds:
                due = !endOfFrame && laterFrame && time_.gameTicks_ >= p.dueTicks;
                break;
        }
        if (!due) continue;
        resumeTask(*t);
    }
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const Task& t) {
                                    return !t.owner || t.routine.done() || t.routine.promise().dueTicks < 0;
                                }),
                 tasks_.end());
}

void Engine::invokeRepeating(Behaviour& owner, const char* name, std::function<void()> fn, double delay,
                             double period) {
    invocations_.push_back({Ref<Behaviour>(&owner), name, std::move(fn),
                            time_.ticks() + std::llround(delay * kTicksPerSecond),
                            std::max<int64_t>(std::llround(period * kTicksPerSecond), 0)});
    if (period <= 0.0) invocations_.back().periodTicks = -1;
}

void Engine::invoke(Behaviour& owner, const char* name, std::function<void()> fn, double delay) {
    invocations_.push_back({Ref<Behaviour>(&owner), name, std::move(fn),
                            time_.ticks() + std::llround(delay * kTicksPerSecond), -1});
}

void Engine::cancelInvoke(Behaviour& owner, const char* name) {
    Ref<Behaviour> r(&owner);
    for (auto& inv : invocations_)
        if (inv.owner == r && (!name || std::string(name) == inv.name)) inv.cancelled = true;
}

void Engine::runInvocations() {
    for (size_t i = 0; i < invocations_.size(); ++i) {
        for (int guardCount = 0; guardCount < 100; ++guardCount) {
            Invocation& inv = invocations_[i];
            if (inv.cancelled || time_.gameTicks_ < inv.dueTicks) break;
            Behaviour* owner = inv.owner.get();
            if (!owner || owner->dying_) {
                inv.cancelled = true;
                break;
            }
            if (inv.periodTicks > 0) {
                inv.dueTicks += inv.periodTicks;
            } else {
                inv.cancelled = true;
            }
            auto fn = inv.fn;  // the list may grow during the call
            const char* name = inv.name;
            guard(owner, name, fn);
            if (invocations_[i].cancelled) break;
        }
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& v) { return v.cancelled; }),
                       invocations_.end());
}

// ---- errors ----------------------------------------------------------------------------

void Engine::reportError(const Component* c, const char* hook, const std::string& what) {
    ++errors_;
    std::string where = c ? c->typeName() + "." + hook + " on \"" + c->gameObject().name() + "\"" : hook;
    std::string line = where + ": " + what;
    // Each distinct error is logged once; repeats are only counted.
    if (loggedErrors_.size() < 1000 && loggedErrors_.insert(line).second) log::error(line);
}

// ---- the frame -------------------------------------------------------------------------

template <class F>
void Engine::forEachBehaviour(F&& f) {
    // Behaviours added during the loop wait for their own start first.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->started_ || !b->live_ || b->destroyRequested_ || b->dying_ || b->owner_->destroyRequested_)
            continue;
        f(*b);
    }
}

void Engine::runPendingStarts() {
    for (int round = 0; round < kMaxCascade && !startQueue_.empty(); ++round) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->live_ || c->destroyRequested_ || c->owner_->destroyRequested_) continue;
            c->started_ = true;
            auto* b = static_cast<Behaviour*>(c);
            guard(b, "start", [&] { b->start(); });
        }
    }
}

void Engine::fixedStep() {
    time_.inFixedStep_ = true;
    DrawnPose::stepBegins(time_.fixedTicks_, nextSerial_);
    runPendingStarts();
    phase_ = "physics step";
    forEachBehaviour([&](Behaviour& b) { guard(&b, "fixedUpdate", [&] { b.fixedUpdate(); }); });
    for (Subsystem* s : subsystems_) s->fixedStep(time_.fixedDeltaTime());
    DrawnPose::stepEnded();
    time_.inFixedStep_ = false;
}

void Engine::removeSubsystem(Subsystem* s) {
    subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

// One frame, in this order:
//   1. clocks: the frame time (capped, times the time scale) is added to game time
//   2. before-the-first-frame steps of behaviours that have not started yet
//   3. physics steps until the physics clock has caught up with game time; in each step:
//      pending starts, every behaviour's fixedUpdate, then the physics world steps and
//      delivers the contacts it found (triggers and collisions); the poses of the transforms
//      the step changes are noted, for drawing between steps (drawn_pose.h: no hook runs
//      there and nothing the game reads changes)
//   4. input
//   5. frame steps (update), after pending starts
//   6. timed routines waiting for a frame or for game time, then repeating calls
//   7. after-frame steps (lateUpdate), after pending starts
//   8. drawing, with the leaving-view hooks
//   9. timed routines waiting for the end of the frame
//  10. destruction of what was destroyed this frame (and delayed destructions now due)
//  11. the pending scene load: old scene destroyed, new one built, scene-loaded notification
//  12. the services' end of the frame
// Within each step the behaviours run in creation order. The frame steps (fixedUpdate, update,
// lateUpdate) follow the order the components were attached; a recipe (scene object or
// template) sets up an object's components once its whole tree exists, so a child's come
// before its parent's. Creation steps, the scene-loaded notification and starts go object by
// object in creation order, parents first; a behaviour made during a step waits for its own
// start. Routines resume in the order they were started, repeating calls run in the order
// they were set up, services in the order they were added, and contacts in the order the
// physics step found them. tests/platform/frame_order_test.cpp pins the whole order.
void Engine::runFrame(double realDt) {
    phase_ = "clock";
    if (skipNextDelta_) {
        realDt = std::min(realDt, 1.0 / 60.0);
        skipNextDelta_ = false;
    }
    double dt = std::clamp(realDt, 0.0, kMaxFrameSeconds);
    ++time_.frame_;
    time_.unscaledFrameSeconds_ = dt;
    time_.unscaledSeconds_ += dt;
    double want = dt * time_.timeScale_ * kTicksPerSecond + time_.scaledCarry_;
    int64_t ticks = std::llround(want);
    time_.scaledCarry_ = want - static_cast<double>(ticks);
    time_.frameTicks_ = ticks;
    time_.gameTicks_ += ticks;

    phase_ = "start";
    runPendingStarts();

    while (time_.fixedTicks_ + kFixedStepTicks <= time_.gameTicks_) {
        time_.fixedTicks_ += kFixedStepTicks;
        fixedStep();
    }

    phase_ = "input";
    for (Subsystem* s : subsystems_) s->input();

    phase_ = "start";
    runPendingStarts();
    phase_ = "update";
    forEachBehaviour([&](Behaviour& b) { guard(&b, "update", [&] { b.update(); }); });

    phase_ = "routines";
    runScheduler(false);
    runInvocations();

    phase_ = "start";
    runPendingStarts();
    phase_ = "lateUpdate";
    forEachBehaviour([&](Behaviour& b) { guard(&b, "lateUpdate", [&] { b.lateUpdate(); }); });

    phase_ = "draw";
    for (Subsystem* s : subsystems_) s->draw();

    phase_ = "end of frame";
    runScheduler(true);

    phase_ = "destroy";
    for (auto& d : delayedDestroys_)
        if (GameObject* o = d.target.get(); o && time_.gameTicks_ >= d.dueTicks) {
            destroy(*o);
            d.target.reset();
        }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.target; }),
                           delayedDestroys_.end());
    processDestroys();

    if (pendingScene_ && (!sceneLoadReady_ || sceneLoadReady_(*pendingScene_))) {
        int index = *pendingScene_;
        pendingScene_.reset();
        doLoadScene(index);
    }
    for (Subsystem* s : subsystems_) s->endFrame();
    phase_ = "idle";
}

// ---- report ----------------------------------------------------------------------------

void Engine::addReportField(const std::string& key, std::function<void(nlohmann::json&)> fill) {
    for (auto& f : reportFields_)
        if (f.first == key) {
            f.second = std::move(fill);
            return;
        }
    reportFields_.emplace_back(key, std::move(fill));
}

void Engine::writeReport(nlohmann::json& out) const {
    out["frames"] = time_.frame_;
    out["elapsed"] = time_.unscaledSeconds_;
    out["game_time"] = static_cast<double>(time_.gameTicks_) / kTicksPerSecond;
    out["scene"] = activeScene_;
    out["scene_loads"] = sceneLoads_;
    out["errors"] = errors_;
    out["objects"] = objects_.size();
    for (auto& [key, fill] : reportFields_) {
        nlohmann::json v;
        try {
            fill(v);
        } catch (const std::exception& e) {
            v = std::string("unavailable: ") + e.what();
        }
        out[key] = std::move(v);
    }
}

}  // namespace platform
