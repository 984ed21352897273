// A platform service that takes part in the frame (the room service client, physics, the GUI
// recorder, ...). The engine calls the hooks at their documented points of Engine::tick.
#pragma once

namespace brix {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(Engine&) {}                // step 1: deliver received traffic
    virtual void physicsStep(Engine&, float /*dt*/) {} // step 2, after each fixedUpdate pass
    virtual void beforeGui(Engine&) {}                 // just before the GUI pass
    virtual void endFrame(Engine&) {}                  // step 10: outgoing state streams
    virtual void sceneChanged(Engine&) {}              // after a scene load replaced the scene
};

} // namespace brix
