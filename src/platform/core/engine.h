#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/template.h"

namespace platform {

// Game time is kept in integer microsecond ticks, so that whole seconds of physics time are
// exact: 50 physics steps of 20000 ticks are exactly one second.
constexpr int64_t kTicksPerSecond = 1000000;
constexpr int64_t kFixedStepTicks = 20000;  // 0.02 s

class Time {
  public:
    // Game time in seconds: the physics clock inside a physics step, else the frame clock.
    double time() const { return static_cast<double>(nowTicks()) / kTicksPerSecond; }
    int64_t ticks() const { return nowTicks(); }
    // True exactly when the current game time is a whole number of seconds.
    bool atWholeSecond() const { return nowTicks() % kTicksPerSecond == 0; }
    // Frame time scaled by the time scale (inside a physics step: the step's length).
    float deltaTime() const {
        return inFixedStep_ ? fixedDeltaTime() : static_cast<float>(frameTicks_) / kTicksPerSecond;
    }
    float fixedDeltaTime() const { return static_cast<float>(kFixedStepTicks) / kTicksPerSecond; }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledFrameSeconds_); }
    double unscaledTime() const { return unscaledSeconds_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }
    uint64_t frameCount() const { return frame_; }
    // Game time of the last physics step, in ticks (the frame clock is at most a step ahead).
    int64_t stepTicks() const { return fixedTicks_; }
    bool inFixedStep() const { return inFixedStep_; }

  private:
    friend class Engine;
    int64_t nowTicks() const { return inFixedStep_ ? fixedTicks_ : gameTicks_; }
    int64_t gameTicks_ = 0, fixedTicks_ = 0, frameTicks_ = 0;
    double scaledCarry_ = 0.0;
    double unscaledFrameSeconds_ = 0.0, unscaledSeconds_ = 0.0;
    float timeScale_ = 1.f;
    uint64_t frame_ = 0;
    bool inFixedStep_ = false;
};

// An engine service that takes part in each frame (physics, input, drawing, audio...).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    // Inside each physics step, after the behaviours' fixedUpdate: simulate, then deliver contacts.
    virtual void fixedStep(double /*dt*/) {}
    // Once a frame, before the frame steps.
    virtual void input() {}
    // Once a frame, after the after-frame steps: visibility hooks and drawing.
    virtual void draw() {}
    // Once a frame, at its very end.
    virtual void endFrame() {}
    // The current scene's objects are about to be destroyed for a scene load.
    virtual void sceneUnloading() {}
};

struct SceneDef {
    std::string name;
    std::function<void(Engine&)> build;  // places the scene's objects
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the game has one; each test makes its own).
    static Engine& current();
    static bool exists();

    // ---- objects ------------------------------------------------------------------------
    GameObject& createObject(const std::string& name = "GameObject", GameObject* parent = nullptr);
    // Places a recipe as it stands (names kept), as scene data does.
    GameObject& place(const ObjectDef& def, GameObject* parent = nullptr);
    // Spawns a template: the new object is named after the template plus kCloneSuffix.
    GameObject& spawn(const Template& t);
    GameObject& spawn(const Template& t, Vec3 position, float rotation, GameObject* parent = nullptr);
    // Spawns as a child of `parent`, keeping the template's own placement as local placement.
    GameObject& spawnChild(const Template& t, GameObject& parent);

    // Destruction takes effect at the end of the current frame (or after `delay` seconds of
    // game time); until then the object is still found by name and tag.
    void destroy(GameObject& obj, double delay = 0.0);
    void destroy(Component& c);
    void dontDestroyOnLoad(GameObject& obj);

    // First active object with this exact name / tag, in creation order; nullptr if none.
    GameObject* find(const std::string& name) const;
    GameObject* findWithTag(const std::string& tag) const;
    // The same for objects that must be there: a missing one is a MissingReferenceError naming it.
    GameObject& require(const std::string& name) const;
    GameObject& requireWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    size_t objectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // ---- scenes -------------------------------------------------------------------------
    void registerScene(int buildIndex, SceneDef def);
    bool hasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    // Requests a single-scene load; it happens after the current frame's steps.
    void loadScene(int buildIndex);
    // Loads at once (application start-up, before the first frame).
    void loadSceneNow(int buildIndex);
    // A requested load waits while `ready(buildIndex)` says no (what the scene draws is not in
    // yet): the current scene plays on, and the load happens after the first frame whose steps
    // end with a yes. Loads at once do not wait. No function: nothing waits.
    void holdSceneLoads(std::function<bool(int buildIndex)> ready) { sceneLoadReady_ = std::move(ready); }
    int activeScene() const { return activeScene_; }
    const std::vector<int>& sceneLoads() const { return sceneLoads_; }
    // Scene-loaded notification: after every object of the new scene ran its creation step,
    // before any before-the-first-frame step. The handler lives as long as its owner.
    void onSceneLoaded(Component& owner, std::function<void(int sceneIndex, int mode)> handler);
    void offSceneLoaded(Component& owner);

    // ---- time, routines, repeating calls -------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void startRoutine(Behaviour& owner, Routine routine, const char* name = "routine");
    void stopRoutines(Behaviour& owner);
    size_t routineCount() const { return tasks_.size(); }
    // Calls `fn` after `delay` seconds and then every `period` seconds of game time.
    void invokeRepeating(Behaviour& owner, const char* name, std::function<void()> fn, double delay,
                         double period);
    void invoke(Behaviour& owner, const char* name, std::function<void()> fn, double delay);
    void cancelInvoke(Behaviour& owner, const char* name = nullptr);

    // ---- randomness ---------------------------------------------------------------------
    // Gameplay draws (what happens in a run) and cosmetic draws (looks only) are separate,
    // so that visual randomness never changes a run.
    Random& random() { return random_; }
    Random& cosmeticRandom() { return cosmetic_; }
    void seed(uint64_t seed);

    // ---- errors -------------------------------------------------------------------------
    // Runs one engine-called step; an error ends that step only, and is logged and counted.
    template <class F>
    void guard(const Component* c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportError(c, hook, e.what());
        } catch (...) {
            reportError(c, hook, "unknown error");
        }
    }
    void reportError(const Component* c, const char* hook, const std::string& what);
    uint64_t errorCount() const { return errors_; }

    // ---- the frame ----------------------------------------------------------------------
    // One whole frame; `realDt` is the wall-clock (or fixed headless) frame time in seconds.
    // The frame's steps, and the creation order the behaviours run in within each, are listed
    // at its definition.
    void runFrame(double realDt);
    // Forgets the time spent away (after the app returns from the background).
    void resetFrameClock() { skipNextDelta_ = true; }
    void addSubsystem(Subsystem* s) { subsystems_.push_back(s); }
    void removeSubsystem(Subsystem* s);
    // The frame phase currently running, for diagnostics.
    const char* phase() const { return phase_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Whether the application can end itself. A page in a browser cannot close: there the
    // game shows what quitting means instead of calling quit().
    bool canQuit() const { return canQuit_; }
    void setCanQuit(bool on) { canQuit_ = on; }

    // ---- the run report -----------------------------------------------------------------
    // Services and the game add their own fields to the JSON report written at exit.
    void addReportField(const std::string& key, std::function<void(nlohmann::json&)> fill);
    void writeReport(nlohmann::json& out) const;

    // Runs awake/onEnable for the objects made by `build` only after it returns, so that a
    // scene or template can wire references between its objects first.
    void batchCreate(const std::function<void()>& build);

    // For the rest of the seam: component bookkeeping.
    void componentAttached(Component& c);
    void setObjectActive(GameObject& obj, bool active);
    void hierarchyActivityChanged(GameObject& obj, bool wasActive);
    void componentEnabledChanged(Component& c);
    void renamed(GameObject& obj, const std::string& oldName);
    void retagged(GameObject& obj, const std::string& oldTag);

  private:
    struct Task {
        Ref<Behaviour> owner;
        Routine routine;
        const char* name;
    };
    struct Invocation {
        Ref<Behaviour> owner;
        const char* name;
        std::function<void()> fn;
        int64_t dueTicks;
        int64_t periodTicks;  // 0 = once
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> target;
        int64_t dueTicks;
    };
    struct SceneHandler {
        Ref<Component> owner;
        std::function<void(int, int)> fn;
    };

    GameObject& newObject(const std::string& name, GameObject* parent);
    GameObject& build(const ObjectDef& def, GameObject* parent);
    void awakeTree(GameObject& root);
    void activate(Component& c);
    void deactivate(Component& c);
    void runPendingStarts();
    void fixedStep();
    void runScheduler(bool endOfFrame);
    void resumeTask(Task& t);
    void suspendTask(Task& t);
    void runInvocations();
    void processDestroys();
    void destroyNow(GameObject& obj);
    void destroyComponentNow(Component& c);
    void collectTree(GameObject& obj, std::vector<GameObject*>& out);
    void doLoadScene(int index);
    void indexAdd(std::unordered_map<std::string, std::vector<GameObject*>>& idx, const std::string& key,
                  GameObject* obj);
    void indexRemove(std::unordered_map<std::string, std::vector<GameObject*>>& idx, const std::string& key,
                     GameObject* obj);
    template <class F>
    void forEachBehaviour(F&& f);
    GameObject* firstActive(const std::unordered_map<std::string, std::vector<GameObject*>>& idx,
                            const std::string& key) const;

    static Engine* current_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<std::string, std::vector<GameObject*>> byName_, byTag_;
    std::vector<Behaviour*> behaviours_;  // creation order; nulls are compacted at frame end
    std::vector<Ref<Component>> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    int batchDepth_ = 0;
    std::vector<GameObject*> batchRoots_;
    uint64_t nextSerial_ = 1;

    std::map<int, SceneDef> scenes_;
    int activeScene_ = -1;
    std::optional<int> pendingScene_;
    std::function<bool(int)> sceneLoadReady_;
    std::vector<int> sceneLoads_;
    std::vector<SceneHandler> sceneHandlers_;

    Time time_;
    bool skipNextDelta_ = false;
    std::vector<Task> tasks_;
    uint64_t pass_ = 0;
    std::vector<Invocation> invocations_;

    Random random_{1, 1};
    Random cosmetic_{1, 2};

    uint64_t errors_ = 0;
    std::set<std::string> loggedErrors_;

    std::vector<Subsystem*> subsystems_;
    std::vector<std::pair<std::string, std::function<void(nlohmann::json&)>>> reportFields_;
    const char* phase_ = "idle";
    bool quitRequested_ = false;
    bool canQuit_ = true;
};

inline Engine& engine() {
    return Engine::current();
}

}  // namespace platform
