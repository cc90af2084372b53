#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/render.h"

namespace platform {

namespace {

// These stay empty until set. The rotated drawer is preferred to the plain one, and without a size
// query preserveAspect has no effect.
UiSpriteDrawer spriteDrawer;
UiRotatedSpriteDrawer rotatedDrawer;
std::function<std::optional<Vec2>(const std::string&)> spriteSize;

Rect screenRect() {
    return {0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Clamped before the conversion, as a value outside 0 to 1 would not fit a byte; 0.5 becomes 128.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// A rectangle in screen pixels (origin bottom-left, y up) as SDL pixels (origin top-left, y
// down); edges are rounded, so that rectangles that touch stay touching.
SDL_Rect toSdl(Rect r) {
    // Width and height come from the rounded edges, not from rounding the size. On a screen 800
    // high, y = 10.4 with h = 20.2 gives edges 769 and 790, so 21 pixels, and a rectangle starting
    // at y = 30.6 ends on the same 769.
    float h = static_cast<float>(Screen::height());
    int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.w));
    int y0 = static_cast<int>(std::lround(h - (r.y + r.h))), y1 = static_cast<int>(std::lround(h - r.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The object with the outermost Canvas among `o` and its ancestors, or nullptr.
GameObject* canvasRootOf(GameObject& o) {
    GameObject* root = nullptr;
    // The climb goes on after a match, so the last canvas found is the outermost.
    for (GameObject* p = &o; p; p = p->transform().parent())
        if (p->get<Canvas>()) root = p;
    return root;
}

// Every Canvas alive, in the order they were made. A scene holds a few among hundreds of objects:
// finding the canvas roots looks at their owners, not at every component of every object.
std::vector<Canvas*>& liveCanvases() {
    static std::vector<Canvas*> all;
    return all;
}

bool carriesCanvas(const GameObject& o) {
    const std::vector<Canvas*>& live = liveCanvases();
    return std::any_of(live.begin(), live.end(), [&](const Canvas* c) { return &c->gameObject() == &o; });
}

// Every canvas root of the current engine, in draw order.
std::vector<Canvas*> canvases() {
    std::vector<Canvas*> out;
    if (!Engine::exists()) return out;
    for (auto& o : engine().objects()) {
        if (!carriesCanvas(*o)) continue;
        Canvas* c = o->get<Canvas>();
        if (!c) continue;
        bool nested = false;
        for (GameObject* p = o->transform().parent(); p && !nested; p = p->transform().parent())
            nested = p->get<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// A button or slider counts even when it is not interactable, so it still covers whatever lies
// beneath it.
bool takesPointer(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled() || c->destroyed()) continue;
        if (auto* img = dynamic_cast<UiImage*>(c.get()); img && img->raycastTarget) return true;
        if (auto* txt = dynamic_cast<UiText*>(c.get()); txt && txt->raycastTarget) return true;
        if (dynamic_cast<UiButton*>(c.get()) || dynamic_cast<UiSlider*>(c.get())) return true;
    }
    return false;
}

// Each later match overwrites the earlier one, so children win over their parent and later
// siblings over earlier ones. An inactive object hides its whole subtree, but one that merely
// misses the point does not: its children may reach outside its rectangle.
void pick(GameObject& o, Vec2 p, GameObject*& hit) {
    if (!o.activeSelf()) return;
    if (UiRect* r = o.get<UiRect>(); r && r->enabled() && r->screenRect().contains(p) && takesPointer(o))
        hit = &o;
    for (GameObject* ch : o.transform().children()) pick(*ch, p, hit);
}

// The button or slider that a hit on `o` goes to: the first enabled one on it or above it
// within its canvas.
Component* handlerFor(GameObject* o) {
    // Disabled components are passed over, but one that is only not interactable is returned and
    // so absorbs the press. The canvas object itself is still examined before the climb stops.
    for (GameObject* p = o; p; p = p->transform().parent()) {
        if (auto* b = p->get<UiButton>(); b && b->enabled()) return b;
        if (auto* s = p->get<UiSlider>(); s && s->enabled()) return s;
        if (p->get<Canvas>()) break;
    }
    return nullptr;
}

// Starts from the topmost object, so an unrelated image lying over a button keeps the pointer from
// it.
Component* handlerAt(Vec2 p) {
    return handlerFor(interfaceObjectAt(p));
}

Rect rectOf(const Component& c) {
    UiRect* r = c.gameObject().get<UiRect>();
    return r ? r->screenRect() : Rect{};
}

}  // namespace

// Screen pixels per reference unit. Taking the smaller ratio makes the reference layout fit both
// ways: twice the reference width at the same height still gives 1.
float uiScale() {
    return std::min(static_cast<float>(Screen::width()) / kUiReferenceWidth,
                    static_cast<float>(Screen::height()) / kUiReferenceHeight);
}

// ---- layout ----------------------------------------------------------------------------

struct UiLayout {
    // The root fills the screen whatever its own anchors and size say.
    static void canvas(GameObject& root) {
        Rect screen = screenRect();
        place(root, {screen.x + screen.w * 0.5f, screen.y + screen.h * 0.5f});
        if (UiRect* r = root.get<UiRect>()) r->rect_ = screen;
        children(root, screen, uiScale());
    }

    // `r` is the parent's rectangle in screen pixels and `s` the interface scale. Objects without
    // a UiRect are walked through too, so that rectangles further down still get laid out.
    static void children(GameObject& o, Rect r, float s) {
        UiVerticalList* list = o.get<UiVerticalList>();
        if (list && !list->enabled()) list = nullptr;
        // The cursor is the top edge of the next list entry and moves down, as y points up. With a
        // list 400 high at y = 0, s = 2 and paddingTop 10 it starts at 380; an entry of height 50
        // takes 280 to 380, and a spacing of 5 puts the next top at 270.
        float cursor = r.y + r.h - (list ? list->paddingTop * s : 0.f);
        for (GameObject* ch : o.transform().children()) {
            UiRect* u = ch->get<UiRect>();
            Rect cr = r;  // an object without a UiRect spans its parent's rectangle
            // Inactive entries take no slot, so the list closes up around them; they are laid out
            // by their anchors instead.
            if (u && list && ch->activeSelf()) {
                float left = list->paddingLeft * s;
                float inner = r.w - (list->paddingLeft + list->paddingRight) * s;
                float h = std::max(0.f, u->sizeDelta.y * s);
                float w = list->stretchWidth ? inner : std::max(0.f, u->sizeDelta.x * s);
                // Unstretched entries are centred between the paddings. In a width of 300 with
                // paddings 20 and 40 at scale 1, an entry 100 wide starts 20 + (240 - 100) / 2 =
                // 90 from the left.
                float x = list->stretchWidth ? r.x + left : r.x + left + (inner - w) * 0.5f;
                cr = {x, cursor - h, std::max(0.f, w), h};
                cursor -= h + list->spacing * s;
            } else if (u) {
                cr = anchored(*u, r, s);
            }
            if (u) {
                u->rect_ = cr;
                // The object's position is its pivot point, not a corner of the rectangle.
                place(*ch, {cr.x + u->pivot.x * cr.w, cr.y + u->pivot.y * cr.h});
            }
            children(*ch, cr, s);
        }
    }

    // sizeDelta is added to the span between the anchors, so it is the whole size when they
    // coincide. Across a parent 400 wide at x = 0, anchors 0.25 and 0.75 span 100 to 300; at scale
    // 1, sizeDelta -20 makes the width 180, and pivot 0.5 with anchoredPosition 10 puts the pivot
    // at 210 and the left edge at 120.
    static Rect anchored(const UiRect& u, Rect parent, float s) {
        float ax0 = parent.x + u.anchorMin.x * parent.w, ax1 = parent.x + u.anchorMax.x * parent.w;
        float ay0 = parent.y + u.anchorMin.y * parent.h, ay1 = parent.y + u.anchorMax.y * parent.h;
        float w = std::max(0.f, ax1 - ax0 + u.sizeDelta.x * s);
        float h = std::max(0.f, ay1 - ay0 + u.sizeDelta.y * s);
        float px = ax0 + (ax1 - ax0) * u.pivot.x + u.anchoredPosition.x * s;
        float py = ay0 + (ay1 - ay0) * u.pivot.y + u.anchoredPosition.y * s;
        return {px - u.pivot.x * w, py - u.pivot.y * h, w, h};
    }

    // Writes a screen point into the object's position; unchanged positions are not rewritten.
    static void place(GameObject& o, Vec2 p) {
        Vec3 cur = o.transform().position();
        if (std::fabs(cur.x - p.x) > 1e-3f || std::fabs(cur.y - p.y) > 1e-3f)
            o.transform().setPosition({p.x, p.y, cur.z});
    }
};

namespace {
// Set when a UiRect is enabled, cleared by the next layout.
bool layoutPending = false;
// Counts the UiRects enabled: what the interface shows may have changed when it moves.
uint64_t rectsEnabled = 0;
}  // namespace

void UiRect::onEnable() {
    layoutPending = true;
    ++rectsEnabled;
}

Rect UiRect::screenRect() const {
    if (layoutPending) layoutInterface();
    return rect_;
}

Vec2 UiRect::screenCentre() const {
    Rect r = screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

Canvas::Canvas() {
    liveCanvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(liveCanvases(), this);
}

void layoutInterface() {
    layoutPending = false;
    for (Canvas* c : canvases()) UiLayout::canvas(c->gameObject());
}

// ---- widgets ---------------------------------------------------------------------------

void UiButton::click() {
    auto handlers = handlers_;  // a handler may add or remove handlers
    for (auto& h : handlers) engine().guard(this, "onClick", [&] { h(); });
}

// The disabled tint outranks the pressed one.
Color UiButton::stateTint() const {
    if (!takesClicks()) return disabledTint;
    return pressedLook_ ? pressedTint : Color{};
}

// Handlers run only if the clamped value changed: at 1, setting 1.5 is silent. All of them receive
// the same `now`, even if one of them sets the slider again.
void UiSlider::setValue(float v) {
    float before = value_;
    setValueWithoutNotify(v);
    if (value_ == before) return;
    auto handlers = handlers_;
    float now = value_;
    for (auto& h : handlers) engine().guard(this, "onValueChanged", [&] { h(now); });
}

void UiSlider::setValueWithoutNotify(float v) {
    // NaN would pass through the clamp, and then never compare equal to the earlier value.
    if (std::isnan(v)) return;
    value_ = std::clamp(v, 0.f, 1.f);
}

// The handle stays within the slider's ends, so its centre travels the width less one handle. A
// 200 x 20 slider at x = 0 with handleSize 0 gets a 20 x 20 handle; at value 0.5 its centre is at
// 10 + 0.5 x 180 = 100.
Rect UiSlider::handleRect() const {
    Rect r = rectOf(*this);
    float hw = handleSize > 0.f ? handleSize * uiScale() : r.h;
    float hh = handleSize > 0.f ? hw : r.h;
    float travel = std::max(0.f, r.w - hw);
    float cx = r.x + std::min(hw, r.w) * 0.5f + value_ * travel;
    return {cx - hw * 0.5f, r.y + (r.h - hh) * 0.5f, hw, hh};
}

// The inverse of handleRect and bound to the same handle width: in that example x = 100 gives (100
// - 10) / 180 = 0.5.
float UiSlider::valueAt(float screenX) const {
    Rect r = rectOf(*this);
    float hw = handleSize > 0.f ? handleSize * uiScale() : r.h;
    float travel = r.w - hw;
    // A handle as wide as the slider leaves no travel to divide by, so the halves of the slider
    // stand for 0 and 1.
    if (travel <= 0.f) return screenX >= r.x + r.w * 0.5f ? 1.f : 0.f;
    return std::clamp((screenX - (r.x + hw * 0.5f)) / travel, 0.f, 1.f);
}

// ---- pointer ---------------------------------------------------------------------------

GameObject* interfaceObjectAt(Vec2 p) {
    // Canvases come in draw order, so a hit on a later one replaces a hit on an earlier one. The
    // rectangles are those of the last layout.
    GameObject* hit = nullptr;
    for (Canvas* c : canvases())
        if (c->isActiveAndEnabled()) pick(c->gameObject(), p, hit);
    return hit;
}

// ---- keys' focus -----------------------------------------------------------------------

namespace {

struct Focus {
    Ref<Component> element;
    bool shown = false;
};
Focus& focus() {
    static Focus f;
    return f;
}

bool onScreen(Rect r) {
    Rect s = screenRect();
    return r.w > 0.f && r.h > 0.f && r.x < s.x + s.w && r.x + r.w > s.x && r.y < s.y + s.h && r.y + r.h > s.y;
}

bool reachable(const Component& c) {
    if (!c.isActiveAndEnabled() || c.destroyed() || c.gameObject().destroyRequested()) return false;
    if (!onScreen(rectOf(c))) return false;
    if (auto* b = dynamic_cast<const UiButton*>(&c)) return b->interactable;
    if (auto* s = dynamic_cast<const UiSlider*>(&c)) return s->interactable;
    return false;
}

// The buttons and sliders in reach under `o`, in hierarchy order; the open modals met on the way.
void collect(GameObject& o, std::vector<Component*>& out, std::vector<GameObject*>& modals) {
    if (!o.activeSelf()) return;
    if (auto* m = o.get<UiModal>(); m && m->enabled()) modals.push_back(&o);
    for (auto& c : o.components())
        if ((dynamic_cast<UiButton*>(c.get()) || dynamic_cast<UiSlider*>(c.get())) && reachable(*c))
            out.push_back(c.get());
    for (GameObject* ch : o.transform().children()) collect(*ch, out, modals);
}

bool under(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->transform().parent())
        if (p == &root) return true;
    return false;
}

// What the keys reach now: the topmost open modal's elements, else the topmost canvas's that
// takes keys and has any.
std::vector<Component*> inReach() {
    std::vector<Component*> best;
    GameObject* modal = nullptr;
    std::vector<Component*> modalElements;
    for (Canvas* c : canvases()) {
        if (!c->isActiveAndEnabled()) continue;
        std::vector<Component*> all;
        std::vector<GameObject*> modals;
        collect(c->gameObject(), all, modals);
        for (GameObject* m : modals) {
            std::vector<Component*> inside;
            for (Component* e : all)
                if (under(e->gameObject(), *m)) inside.push_back(e);
            if (!inside.empty()) modal = m, modalElements = std::move(inside);
        }
        if (c->keyNavigation && !all.empty()) best = std::move(all);
    }
    return modal ? modalElements : best;
}

Vec2 centreOf(const Component& c) {
    Rect r = rectOf(c);
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// The nearest element from `from` in direction `d` (a unit vector): ahead of it, the distance
// along `d` plus twice the distance across it is the least; nullptr when none is ahead.
Component* nearestToward(const Component& from, Vec2 d, const std::vector<Component*>& all) {
    Vec2 c = centreOf(from);
    Component* best = nullptr;
    float bestScore = 0.f;
    for (Component* e : all) {
        if (e == &from) continue;
        Vec2 v = centreOf(*e) - c;
        float along = v.x * d.x + v.y * d.y;
        if (along <= 1.f) continue;
        float across = std::fabs(v.x * d.y - v.y * d.x);
        float score = along + 2.f * across;
        if (!best || score < bestScore) best = e, bestScore = score;
    }
    return best;
}

}  // namespace

Component* focusedInterfaceElement() {
    return focus().element.get();
}

bool interfaceFocusShown() {
    return focus().shown && focus().element;
}

bool interfaceKeysInUse() {
    return focus().shown;
}

bool interfaceTakesKeys() {
    return !inReach().empty();
}

Rect focusRingRect(Rect r) {
    float pad = 7.f * uiScale();
    // Round the element, but never off the screen (a card that covers it is ringed at its edges).
    Rect s = screenRect();
    float x0 = std::max(s.x, r.x - pad), y0 = std::max(s.y, r.y - pad);
    float x1 = std::min(s.x + s.w, r.x + r.w + pad), y1 = std::min(s.y + s.h, r.y + r.h + pad);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void UiSystem::keys() {
    const Input& in = Input::get();
    Focus& f = focus();
    if (in.pointerActive()) f.shown = false;
    std::vector<Component*> all = inReach();
    if (all.empty()) {
        f.element.reset();
        return;
    }
    Component* current = f.element.get();
    if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
        current = all.front();
        f.element = current;
    }

    using platform::Key;
    using platform::PadButton;
    bool up = in.keyPressed(Key::Up) || in.padPressed(PadButton::DpadUp);
    bool down = in.keyPressed(Key::Down) || in.padPressed(PadButton::DpadDown);
    bool left = in.keyPressed(Key::Left) || in.padPressed(PadButton::DpadLeft);
    bool right = in.keyPressed(Key::Right) || in.padPressed(PadButton::DpadRight);
    // Tab, and the pad's shoulders: the right one on, the left one back.
    bool backward = in.keyHeld(Key::Shift) || in.padPressed(PadButton::LeftShoulder);
    bool tab = in.keyPressed(Key::Tab) || in.padPressed(PadButton::LeftShoulder) ||
               in.padPressed(PadButton::RightShoulder);
    bool press = in.keyPressed(Key::Enter) || in.keyPressed(Key::Space) || in.padPressed(PadButton::A);
    bool back = in.backPressed();

    if (back) {
        // The back button in reach, if any (the game's own back rule otherwise).
        for (Component* e : all)
            if (auto* b = dynamic_cast<UiButton*>(e);
                b && b->backButton && (!b->backWhileActive || b->backWhileActive->activeInHierarchy())) {
                Input::get().consumeBack();  // the game's own back rule (the pause) does not see it
                b->click();
                return;
            }
    }
    if (!(up || down || left || right || tab || press)) return;
    if (!f.shown) {
        f.shown = true;  // the first press shows where the focus is
        return;
    }
    auto* slider = dynamic_cast<UiSlider*>(current);
    if (press) {
        if (auto* b = dynamic_cast<UiButton*>(current); b && b->takesClicks()) b->click();
        return;
    }
    // Left and right turn a focused slider; at its end they go on to what lies that way.
    if (slider && (left || right) && (right ? slider->value() < 1.f : slider->value() > 0.f)) {
        slider->setValue(slider->value() + (right ? kSliderStep : -kSliderStep));
        return;
    }
    Component* next = nullptr;
    if (tab) {
        auto it = std::find(all.begin(), all.end(), current);
        size_t i = static_cast<size_t>(it - all.begin()), n = all.size();
        next = all[backward ? (i + n - 1) % n : (i + 1) % n];
    } else {
        Vec2 d{right ? 1.f : (left ? -1.f : 0.f), up ? 1.f : (down ? -1.f : 0.f)};
        if (d.x != 0.f && d.y != 0.f) d = d * (1.f / std::sqrt(2.f));
        next = nearestToward(*current, d, all);
    }
    if (next) f.element = next;
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    focus() = {};  // a new interface starts with no focus, its ring hidden
    engine_.addSubsystem(this);
}

// The engine must outlive this object, which unregisters itself here.
UiSystem::~UiSystem() {
    engine_.removeSubsystem(this);
}

void UiSystem::input() {
    layoutInterface();
    keys();
    const Input& in = Input::get();
    Vec2 p = in.pointerPosition();

    if (in.pointerBegan()) {
        if (UiButton* old = pressed_.get()) old->pressedLook_ = false;
        if (UiSlider* old = dragging_.get()) old->dragging_ = false;
        pressed_.reset();
        dragging_.reset();
        Component* h = handlerAt(p);
        if (auto* b = dynamic_cast<UiButton*>(h); b && b->interactable) {
            pressed_ = b;
        } else if (auto* s = dynamic_cast<UiSlider*>(h); s && s->interactable) {
            dragging_ = s;
            s->dragging_ = true;
        }
    }

    if (UiSlider* s = dragging_.get()) {
        if (in.pointerHeld() && s->isActiveAndEnabled() && s->interactable) {
            s->setValue(s->valueAt(p.x));
        } else {
            s->dragging_ = false;
            dragging_.reset();
        }
    }

    if (UiButton* b = pressed_.get()) {
        bool live = b->isActiveAndEnabled() && b->interactable;
        bool over = live && handlerAt(p) == b;
        b->pressedLook_ = in.pointerHeld() && over;
        if (!in.pointerHeld()) {
            pressed_.reset();
            b->pressedLook_ = false;
            if (in.pointerEnded() && over) b->click();
        }
    }
}

// ---- drawing ---------------------------------------------------------------------------

namespace {

void fillRect(SDL_Renderer* ren, SDL_Rect r, Color c) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0.f) return;
    SDL_SetRenderDrawColor(ren, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_RenderFillRect(ren, &r);
}

void drawSprite(SDL_Renderer* ren, const std::string& sprite, SDL_Rect dst, Color tint, float fill,
                float rotation) {
    if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0.f || fill <= 0.f) return;
    if (!sprite.empty() && rotatedDrawer) {
        rotatedDrawer(ren, sprite, dst, tint, fill, rotation);
    } else if (!sprite.empty() && spriteDrawer) {
        spriteDrawer(ren, sprite, dst, tint, fill);
    } else {
        // Without a sprite or a drawer the fill cuts the rectangle from the right, and the
        // rotation is ignored.
        SDL_Rect part = dst;
        part.w = static_cast<int>(std::lround(dst.w * fill));
        fillRect(ren, part, tint);
    }
}

// `look`: the greying of a button above it in the hierarchy that takes no clicks.
void drawImage(SDL_Renderer* ren, const UiImage& img, Rect r, Color look) {
    Color tint = multiply(img.color, look);
    if (auto* b = img.gameObject().get<UiButton>()) tint = multiply(tint, b->stateTint());
    // A plain colour over the whole screen (a shade, a card's backdrop) covers the bars round a
    // letterboxed screen too.
    const Rect screen = screenRect();
    if (img.sprite.empty() && img.fillAmount() >= 1.f && r.x <= screen.x && r.y <= screen.y &&
        r.x + r.w >= screen.x + screen.w && r.y + r.h >= screen.y + screen.h) {
        fillWholeTarget(ren, tint);
        return;
    }
    if (img.preserveAspect && spriteSize && !img.sprite.empty())
        if (auto size = spriteSize(img.sprite); size && size->x > 0.f && size->y > 0.f) {
            float k = std::min(r.w / size->x, r.h / size->y);
            float w = size->x * k, h = size->y * k;
            r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
        }
    drawSprite(ren, img.sprite, toSdl(r), tint, img.fillAmount(), img.transform().rotation());
}

void drawSlider(SDL_Renderer* ren, const UiSlider& s, Rect r, Color look) {
    if (!s.interactable) look = multiply(look, Color{0.6f, 0.6f, 0.6f, 0.55f});
    Rect handle = s.handleRect();
    float hw = handle.w;
    float th = r.h * std::clamp(s.trackThickness, 0.f, 1.f);
    // The track runs between the handle's centres at 0 and 1, and the fill ends at its present
    // centre. For a slider 200 wide with a handle of 20, the track is 180 wide from x = 10, and
    // value 0.5 fills 90.
    Rect track{r.x + std::min(hw, r.w) * 0.5f, r.y + (r.h - th) * 0.5f, std::max(0.f, r.w - hw), th};
    drawSprite(ren, s.trackSprite, toSdl(track), multiply(s.trackColor, look), 1.f, 0.f);
    Rect fill = track;
    fill.w = handle.x + hw * 0.5f - track.x;
    if (fill.w > 0.f) drawSprite(ren, s.fillSprite, toSdl(fill), multiply(s.fillColor, look), 1.f, 0.f);
    drawSprite(ren, s.handleSprite, toSdl(handle), multiply(s.handleColor, look), 1.f, 0.f);
}

// The style a text is drawn in, in the rectangle r; nothing when it draws nothing.
std::optional<text::Style> drawnStyle(const UiText& t, Rect r, float scale, Color look) {
    const Color color = multiply(t.color, look);
    if (t.text.empty() || color.a <= 0.f) return std::nullopt;
    text::Style style;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(t.fontSize * scale)));
    style.bold = t.bold;
    style.color = color;
    style.wrapWidth = t.wrap ? std::max(1, toSdl(r).w) : 0;
    style.align = t.align == UiTextAlign::Left    ? text::Align::Left
                  : t.align == UiTextAlign::Right ? text::Align::Right
                                                  : text::Align::Center;
    return style;
}

void drawText(SDL_Renderer* ren, const UiText& t, Rect r, float scale, Color look) {
    const std::optional<text::Style> style = drawnStyle(t, r, scale, look);
    if (!style) return;
    SDL_Rect box = toSdl(r);
    text::Rendered txt = text::rendered(ren, t.text, *style);
    if (!txt.texture) return;
    SDL_Rect dst{box.x, box.y, txt.w, txt.h};
    if (t.align == UiTextAlign::Center) dst.x = box.x + (box.w - txt.w) / 2;
    if (t.align == UiTextAlign::Right) dst.x = box.x + box.w - txt.w;
    if (t.verticalAlign == UiTextVAlign::Middle) dst.y = box.y + (box.h - txt.h) / 2;
    if (t.verticalAlign == UiTextVAlign::Bottom) dst.y = box.y + box.h - txt.h;
    SDL_RenderCopy(ren, txt.texture, nullptr, &dst);
}

// A frame of `thickness` pixels just inside `r`.
void frame(SDL_Renderer* ren, SDL_Rect r, int t, Color c) {
    fillRect(ren, {r.x, r.y, r.w, t}, c);
    fillRect(ren, {r.x, r.y + r.h - t, r.w, t}, c);
    fillRect(ren, {r.x, r.y + t, t, r.h - 2 * t}, c);
    fillRect(ren, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

// The keys' focus: an amber band lined with white inside, edged in near-black on both sides, so
// that it shows on light and dark buttons (the amber BUY too) and on any backdrop.
void drawFocusRing(SDL_Renderer* ren, Rect ring, float scale) {
    SDL_Rect r = toSdl(ring);
    int edge = std::max(1, static_cast<int>(std::lround(1.5f * scale)));
    int band = std::max(2, static_cast<int>(std::lround(3.5f * scale)));
    auto inset = [](SDL_Rect q, int by) { return SDL_Rect{q.x + by, q.y + by, q.w - 2 * by, q.h - 2 * by}; };
    frame(ren, r, 3 * edge + band, {0.02f, 0.02f, 0.06f, 0.85f});
    frame(ren, inset(r, edge), band, {1.f, 0.8f, 0.15f, 1.f});
    frame(ren, inset(r, edge + band), edge, {1.f, 1.f, 1.f, 1.f});
}

// Calls visit(component, rectangle, look, under) for each enabled component of `o` and of the
// objects under it that are drawn, in drawing order. `look`: the greying of the buttons above `o`
// that take no clicks (none: white); `under`: that of the object's own texts and of everything
// under it.
template <class Visit>
void visitTree(GameObject& o, Rect inherited, Color look, Visit& visit) {
    if (!o.activeSelf()) return;
    UiRect* u = o.get<UiRect>();
    Rect r = u ? u->screenRect() : inherited;
    // The button's own image takes its look from the button's state; its texts and everything
    // under it are greyed with it.
    Color under = look;
    if (auto* b = o.get<UiButton>(); b && !b->destroyed() && !b->takesClicks())
        under = multiply(under, b->disabledTint);
    for (auto& c : o.components())
        if (c->enabled() && !c->destroyed()) visit(*c, r, look, under);
    for (GameObject* ch : o.transform().children()) visitTree(*ch, r, under, visit);
}

void drawTree(SDL_Renderer* ren, GameObject& o, Rect inherited, float scale) {
    auto draw = [&](Component& c, Rect r, Color look, Color under) {
        if (auto* img = dynamic_cast<UiImage*>(&c))
            drawImage(ren, *img, r, look);
        else if (auto* s = dynamic_cast<UiSlider*>(&c))
            drawSlider(ren, *s, r, under);
        else if (auto* t = dynamic_cast<UiText*>(&c))
            drawText(ren, *t, r, scale, under);
    };
    visitTree(o, inherited, Color{}, draw);
}

}  // namespace

void prepareInterfaceText(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;  // the page has no worker to render them on
#else
    // A screen's worth of new lines comes with new rectangles: none enabled, none looked for.
    static uint64_t rectsSeen = 0;
    if (!renderer || rectsEnabled == rectsSeen) return;
    rectsSeen = rectsEnabled;
    layoutInterface();
    const float scale = uiScale();
    std::vector<std::pair<std::string, text::Style>> lines;
    auto collect = [&](Component& c, Rect r, Color, Color under) {
        if (auto* t = dynamic_cast<UiText*>(&c))
            if (auto style = drawnStyle(*t, r, scale, under)) lines.emplace_back(t->text, *style);
    };
    for (Canvas* c : canvases())
        if (c->isActiveAndEnabled()) visitTree(c->gameObject(), screenRect(), Color{}, collect);
    text::renderAhead(renderer, lines);
#endif
}

void drawInterface(SDL_Renderer* renderer) {
    if (!renderer) return;
    layoutInterface();
    SDL_BlendMode before = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &before);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    float scale = uiScale();
    for (Canvas* c : canvases())
        if (c->isActiveAndEnabled()) drawTree(renderer, c->gameObject(), screenRect(), scale);
    if (interfaceFocusShown()) {
        Component& focused = *focusedInterfaceElement();
        if (reachable(focused)) drawFocusRing(renderer, focusRingRect(rectOf(focused)), scale);
    }
    SDL_SetRenderDrawBlendMode(renderer, before);
    text::endFrame();
}

// Returns the first object of that name that is active, not being destroyed, and has a UiRect
// under an enabled canvas; others of the same name are skipped.
std::optional<Vec2> interfaceCentreOf(const std::string& objectName) {
    if (!Engine::exists()) return std::nullopt;
    layoutInterface();
    for (auto& o : engine().objects()) {
        if (o->name() != objectName || !o->activeInHierarchy() || o->destroyRequested()) continue;
        UiRect* r = o->get<UiRect>();
        GameObject* root = canvasRootOf(*o);
        if (!r || !root) continue;
        if (Canvas* c = root->get<Canvas>(); c && c->isActiveAndEnabled()) return r->screenCentre();
    }
    return std::nullopt;
}

void drawTextureSprite(SDL_Renderer* ren, SDL_Texture* tex, SDL_Rect dst, Color tint, float fill,
                       float rotation) {
    if (!ren || !tex || dst.w <= 0 || dst.h <= 0) return;
    fill = std::clamp(fill, 0.f, 1.f);
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return;
    // Source and target are cut by the same share, so a partial fill crops the picture instead of
    // squeezing it: at 0.25 a texture 128 wide gives 32 pixels drawn onto 50 of 200.
    SDL_Rect src{0, 0, static_cast<int>(std::lround(tw * fill)), th};
    SDL_Rect part{dst.x, dst.y, static_cast<int>(std::lround(dst.w * fill)), dst.h};
    if (src.w <= 0 || part.w <= 0) return;
    // The tint is state of the texture itself, which other draws may share, so the old values are
    // read here and put back at the end.
    Uint8 r0 = 255, g0 = 255, b0 = 255, a0 = 255;
    SDL_GetTextureColorMod(tex, &r0, &g0, &b0);
    SDL_GetTextureAlphaMod(tex, &a0);
    SDL_SetTextureColorMod(tex, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex, channel(tint.a));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (rotation == 0.f) {
        SDL_RenderCopy(ren, tex, &src, &part);
    } else {
        // SDL turns clockwise on its y-down screen; the game's angles turn counter-clockwise.
        SDL_Point centre{dst.w / 2, dst.h / 2};
        // The centre is that of the full `dst`, not of the cut part, so a partly filled sprite
        // turns about the same point as a full one.
        SDL_RenderCopyEx(ren, tex, &src, &part, -rotation, &centre, SDL_FLIP_NONE);
    }
    SDL_SetTextureColorMod(tex, r0, g0, b0);
    SDL_SetTextureAlphaMod(tex, a0);
}

// Replaces the earlier drawer; an empty function brings back the fallback.
void setSpriteDrawer(UiSpriteDrawer drawer) {
    spriteDrawer = std::move(drawer);
}
void setRotatedSpriteDrawer(UiRotatedSpriteDrawer drawer) {
    rotatedDrawer = std::move(drawer);
}
void setSpriteSizeQuery(std::function<std::optional<Vec2>(const std::string&)> query) {
    spriteSize = std::move(query);
}

}  // namespace platform
