// A first-person player put together from data: the root (tagged "Player", on the "Player"
// layer) with the capsule, the motor, the input, the yaw look, the ladder climber and the
// footsteps; under it the view at eye height (tagged "MainCamera", with the camera, the pitch
// look and the view bob, so the bob's rest point is not the local origin) and under that the
// weapon holder (sway and aiming). The shipped body splits the view differently (see
// body_test.cpp). Input is scripted on the client as a player would give it.
#pragma once

#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/render/Camera.h"
#include "player/AimScript.h"
#include "player/CameraBob.h"
#include "player/FPSMouseLook.h"
#include "player/FPSSoundController.h"
#include "player/FPSinput.h"
#include "player/LadderPlayer.h"
#include "player/WalkSway.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>

namespace brix::test {

inline constexpr float kEyeHeight = 1.6f;

struct FirstPerson {
    Engine* e = nullptr;
    GameObject* root = nullptr;
    GameObject* view = nullptr;
    GameObject* holder = nullptr;
    CharacterController* cc = nullptr;
    CharacterMotor* motor = nullptr;
    FPSinput* input = nullptr;
    FPSMouseLook* yawLook = nullptr;
    FPSMouseLook* pitchLook = nullptr;
    LadderPlayer* climber = nullptr;
    FPSSoundController* steps = nullptr;
    CameraBob* bob = nullptr;
    WalkSway* sway = nullptr;
    AimScript* aim = nullptr;

    Vec3 feet() const { return root->transform().position(); }
};

// Adds the player with its feet at `feet`, facing `yaw` degrees, to client i's running scene.
inline FirstPerson addFirstPerson(Harness& h, int i, Vec3 feet, float yaw = 0.0f,
                                  const std::string& name = "Me") {
    auto num = [](float v) { return std::to_string(v); };
    std::string json = R"({"objects": [{"name": ")" + name +
                       R"(", "tag": "Player", "layer": 2, "position": [)" + num(feet.x) + "," + num(feet.y) +
                       "," + num(feet.z) + R"(], "rotation": [0, )" + num(yaw) +
                       R"(, 0], "components": [
          {"type": "CharacterController", "center": [0, 1, 0]},
          {"type": "CharacterMotor"},
          {"type": "FPSinput"},
          {"type": "FPSMouseLook", "axes": 1},
          {"type": "LadderPlayer"},
          {"type": "AudioSource"},
          {"type": "FPSSoundController"}],
        "children": [
          {"name": "View", "tag": "MainCamera", "position": [0, 1.6, 0], "components": [
            {"type": "Camera"}, {"type": "FPSMouseLook", "axes": 2}, {"type": "CameraBob"}],
           "children": [
            {"name": "Weapons", "components": [
              {"type": "WalkSway"}, {"type": "AimScript", "zoomPosition": [0, -0.1, 0.2], "gunCamera": ")" +
                       name + R"(/View"}]}]}]}]})";
    std::string err;
    EXPECT_TRUE(h.addSceneText(i, json, &err)) << err;
    FirstPerson p;
    p.e = &h.engine(i);
    p.root = h.find(i, name);
    if (!p.root) return p;
    p.view = h.find(i, name + "/View");
    p.holder = h.find(i, name + "/View/Weapons");
    p.cc = p.root->getComponent<CharacterController>();
    p.motor = p.root->getComponent<CharacterMotor>();
    p.input = p.root->getComponent<FPSinput>();
    p.yawLook = p.root->getComponent<FPSMouseLook>();
    p.pitchLook = p.view->getComponent<FPSMouseLook>();
    p.climber = p.root->getComponent<LadderPlayer>();
    p.steps = p.root->getComponent<FPSSoundController>();
    p.bob = p.view->getComponent<CameraBob>();
    p.sway = p.holder->getComponent<WalkSway>();
    p.aim = p.holder->getComponent<AimScript>();
    return p;
}

// A 40 × 40 floor whose top is at y = 0.
inline void addFloor(Harness& h, int i) {
    EXPECT_TRUE(h.addSceneText(
        i,
        R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "BoxCollider"}]}]})"));
}

} // namespace brix::test
