// The person's hands in a scripted fight: before each frame they look at what the person's
// client shows (where its view points, where the target's body stands, whether a clear line runs
// to it) and put the next frame's devices into SDL's event queue, as a person aiming would: W
// held while walking toward the target along the map's walkways, mouse movement that turns the
// view toward the next corner or the target's chest (with the aim of a quick, steady player: no
// reaction delay, no wandering error), the left button held while the crosshair is on a target
// that can be hurt. They only read the game; everything they do goes through SDL events.
#pragma once

#include "SdlEvents.h"

#include "game/PilotAim.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "player/FPSMouseLook.h"
#include "player/PlayerNetworkController.h"

#include <cmath>
#include <functional>
#include <vector>

namespace brix::test {

class PersonHands {
public:
    // `target` gives the body to go for as the person's client has it (nullptr: none now);
    // `screenCentre` is where the crosshair is, in window pixels.
    PersonHands(Engine& me, std::function<GameObject*()> target, Vec2 screenCentre)
        : me_(me), target_(std::move(target)), centre_(screenCentre) {}
    ~PersonHands() { letGo(); }

    // The events for the next frame of `dt` seconds.
    void act(float dt) {
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(me_);
        GameObject* body = rmm ? rmm->Player.get() : nullptr;
        Camera* eye = Camera::main(me_);
        if (!body || !eye || eye->transform().root() != &body->transform()) {
            letGo();
            return;
        }
        FPSMouseLook *yaw = nullptr, *pitch = nullptr;
        for (FPSMouseLook* l : body->getComponentsInChildren<FPSMouseLook>()) {
            if (l->axes != FPSMouseLook::RotationAxes::MouseY) yaw = l;
            if (l->axes != FPSMouseLook::RotationAxes::MouseX) pitch = l;
        }
        if (!yaw || !pitch) return;
        const Vec3 from = eye->transform().position(), ahead = eye->transform().forward();
        const Vec3 feet = body->transform().position();
        const PilotAim::View view{from, PilotAim::yawOf(ahead), PilotAim::pitchOf(ahead)};

        GameObject* target = target_();
        const Vec3 chest = target ? target->transform().position() + Vec3{0, 1.3f, 0} : Vec3{};
        const bool inSight = target && clearLine(from, chest, *target);
        const PlayerNetworkController* pnc =
            target ? target->getComponent<PlayerNetworkController>() : nullptr;
        const bool open = pnc && !pnc->IsSpawnProtected;

        PilotAim::Target aimAt{1, chest};
        bool walk = false;
        if (!inSight || !open) {
            // Toward the target along the walkways, looking where the feet go.
            replanIn_ -= dt;
            if (target && (replanIn_ <= 0 || route_.empty())) plan(feet, target->transform().position());
            while (next_ < route_.size() && flat(feet, route_[next_]) < 0.6f)
                ++next_;
            if (next_ >= route_.size()) {
                aimAt = {2, target ? chest : from + ahead};
            } else {
                aimAt = {3 + next_, route_[next_] + Vec3{0, from.y - feet.y, 0}};
                walk = std::fabs(mathf::deltaAngle(view.yaw, PilotAim::yawOf(route_[next_] - feet))) < 30.0f;
            }
        }
        const PilotAim::Turn turn = aim_.follow(dt, view, &aimAt, random_);
        // "Mouse X" turns by its sensitivity in degrees a unit, a unit being ten pixels; up is
        // the negative direction of the window's y.
        moveMouse(turn.yaw / yaw->sensitivityX * 10.0f, -turn.pitch / pitch->sensitivityY * 10.0f);
        hold(SDL_SCANCODE_W, walk, walking_);
        const bool fire = inSight && open && aim_.offAim() < 1.5f;
        if (fire != firing_) button(fire);
        shooting_ = fire;
    }

    // Lets go of the keys and the button.
    void letGo() {
        hold(SDL_SCANCODE_W, false, walking_);
        if (firing_) button(false);
        shooting_ = false;
    }

    // Whether the left button is held at the target now.
    bool shooting() const { return shooting_; }

private:
    static float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    bool clearLine(Vec3 from, Vec3 to, GameObject& target) {
        RaycastHit hit;
        const Vec3 d = to - from;
        return PhysicsSystem::of(me_).raycast(from, d, hit, d.magnitude() + 1.0f) && hit.transform() &&
               hit.transform()->root() == &target.transform();
    }

    void plan(Vec3 feet, Vec3 to) {
        replanIn_ = 0.5f;
        next_ = 0;
        NavSystem* nav = me_.system<NavSystem>();
        if (!nav || nav->calculatePath(feet, to, route_) == NavMeshPathStatus::PathInvalid || route_.empty())
            route_ = {feet, to};
    }

    void moveMouse(float dx, float dy) {
        restX_ += dx;
        restY_ += dy;
        const int px = static_cast<int>(std::lround(restX_)), py = static_cast<int>(std::lround(restY_));
        if (px == 0 && py == 0) return;
        restX_ -= static_cast<float>(px);
        restY_ -= static_cast<float>(py);
        sdl::push(sdl::motion(centre_, px, py));
    }

    static void hold(SDL_Scancode s, bool down, bool& held) {
        if (down == held) return;
        held = down;
        sdl::push(sdl::key(s, down));
    }

    void button(bool down) {
        firing_ = down;
        sdl::push(sdl::button(centre_, down));
    }

    Engine& me_;
    std::function<GameObject*()> target_;
    Vec2 centre_;
    PilotAim aim_{PilotSkill{5, 0.0f, 360.0f, 0.0f, 1.0f}};
    Random random_{1};
    std::vector<Vec3> route_;
    size_t next_ = 0;
    float replanIn_ = 0;
    float restX_ = 0, restY_ = 0;
    bool walking_ = false, firing_ = false, shooting_ = false;
};

} // namespace brix::test
