// The player templates as shipped, and what each copy keeps of them: every character of every
// team is the one body, its hit boxes and lists name real parts, its bones are the ones the body
// clips move, and the owner's and the remote copies each hide and drop their own parts.
#include "PlayerWorld.h"

#include "game/ClientProgram.h"
#include "platform/anim/Animation.h"
#include "platform/anim/HeadLookController.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/CharacterAnimation.h"
#include "player/HitBox.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "player/RagdollController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// The last part of each path is also the name the built body must carry, so renaming a template
// means changing both.
const char* const kCharacters[] = {"Characters/Team1/Player1", "Characters/Team1/Swat__SpecialForce_03",
                                   "Characters/Team2/Player2", "Characters/Team2/_Terrorist_Brawn",
                                   "Characters/Team3/Player3", "Characters/Team3/Zombie"};

// The walk starts at the parent, so no object counts as its own ancestor. The hit box check relies
// on this, because it also compares each box with itself.
bool isAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b->parent(); o; o = o->parent())
        if (o == a) return true;
    return false;
}

// The cast is there only to build a reference to compare with; the object is not changed.
bool listed(const std::vector<ObjectRef>& list, const GameObject* o) {
    return std::find(list.begin(), list.end(), ObjectRef(const_cast<GameObject*>(o))) != list.end();
}

// The templates are built directly from the content, without a room or a spawn, so this is the
// state before either side has hidden or dropped anything. Each body is owned by its loop turn,
// and the raw pointers gathered from it are valid only within that turn.
TEST(PlayerTemplates, EveryCharacterIsTheOneBodyWithItsPartsInPlace) {
    ClientProgram client(ClientOptions{});
    Engine& e = client.engine();
    for (const char* path : kCharacters) {
        SCOPED_TRACE(path);
        std::string err;
        std::unique_ptr<GameObject> body = client.content().buildTemplate(e, path, err);
        ASSERT_NE(body, nullptr) << err;
        EXPECT_EQ(body->name(), std::string(path).substr(std::string(path).rfind('/') + 1));
        EXPECT_EQ(body->tag(), "Player");
        for (bool has : {body->getComponent<NetworkView>() != nullptr,
                         body->getComponent<CharacterController>() != nullptr,
                         body->getComponent<CharacterMotor>() != nullptr})
            EXPECT_TRUE(has);
        auto* pd = body->getComponent<PlayerDamage>();
        auto* pnc = body->getComponent<PlayerNetworkController>();
        ASSERT_TRUE(pd && pnc);
        // The reference must lead to the component on this very body; one that is merely set could
        // still point elsewhere.
        EXPECT_EQ(pnc->playerDamage.get(), pd);
        EXPECT_TRUE(pnc->lookTarget && pnc->thirdPersonWeapons && pnc->shoulderL && pnc->shoulderR);
        EXPECT_TRUE(pnc->characterAnimation && pnc->ModelRenderer);

        // Hit boxes: leaves of the body, so a hit sent up from one reaches no other box; one head
        // with a bonus.
        ASSERT_FALSE(pd->hitBoxes.empty());
        int bonuses = 0;
        for (const auto& a : pd->hitBoxes) {
            ASSERT_TRUE(a.box);
            EXPECT_TRUE(a.box->isTrigger);
            // The comparison adds 1 for each box with a bonus above zero. With the total at 1 and
            // entry 2 checked as HeadBox with 30, no other box can have a bonus.
            bonuses += a.damage > 0;
            // Every pair is visited in both orders, so nesting is found whichever of the two boxes
            // is the outer one.
            for (const auto& b : pd->hitBoxes)
                EXPECT_FALSE(isAncestor(&a.box->gameObject(), &b.box->gameObject()))
                    << a.box->gameObject().name() << " holds " << b.box->gameObject().name();
        }
        EXPECT_EQ(bonuses, 1);
        EXPECT_EQ(pd->hitBoxes[2].box->gameObject().name(), "HeadBox");
        EXPECT_EQ(pd->hitBoxes[2].damage, 30.0f);
        EXPECT_FALSE(pd->ragdoll.empty());

        // The bones the body clips move are there, on the model and on the owner-side player.
        Animation* model = pnc->headLookController->getComponent<Animation>();
        ASSERT_NE(model, nullptr);
        // The owner's side sends only a clip's name and the model looks it up in its own set, so
        // both need the clips. A clip present on one side alone could be chosen but not shown.
        EXPECT_EQ(model->clips.size(), 15u);
        // These are paths below the model, not bare names, so moving a bone under another parent
        // breaks the match just as renaming it does.
        for (const char* bone : {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/ShoulderL",
                                 "Hips/Spine/ShoulderR", "Hips/LegL", "Hips/LegR"})
            EXPECT_NE(model->transform().find(bone), nullptr) << bone;
        EXPECT_EQ(pnc->characterAnimation->getComponent<Animation>()->clips.size(), 15u);
        EXPECT_EQ(pnc->headLookController->targetObject, pnc->lookTarget);

        // What each side hides names real parts: the remote side hides the view and the capsule.
        for (const auto* list : {&pnc->remoteScriptsToDeactivate, &pnc->localScriptsToDeactivate})
            for (const auto& s : *list)
                EXPECT_NE(s.object ? s.object->getComponent(s.type) : nullptr, nullptr) << s.type;
        std::vector<GameObject*> capsules, views;
        std::vector<GameObject*> stack{body.get()};
        // The whole tree is walked through its children, so inactive objects are visited too. Tag
        // and component must both fit, and exactly one capsule and one camera may be found.
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->compareTag("Capsule") && o->getComponent<CapsuleCollider>()) capsules.push_back(o);
            if (o->compareTag("MainCamera") && o->getComponent<Camera>()) views.push_back(o);
            for (const auto& c : o->children())
                stack.push_back(c.get());
        }
        ASSERT_EQ(capsules.size(), 1u);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_TRUE(listed(pnc->remoteObjectsToDeactivate, capsules[0]));
        EXPECT_TRUE(listed(pnc->remoteObjectsToDeactivate, views[0]));
        EXPECT_TRUE(listed(pnc->remoteObjectsToDeactivate, &pnc->characterAnimation->gameObject()));
        // The two lists mirror each other: remote copies lose the owner-side animation player, and
        // the owner loses the visible model.
        EXPECT_TRUE(listed(pnc->localObjectsToDeactivate, &pnc->headLookController->gameObject()));
        // Wider than the controller, so a ray from outside meets the capsule first.
        auto* cap = capsules[0]->getComponent<CapsuleCollider>();
        auto* cc = body->getComponent<CharacterController>();
        EXPECT_GT(cap->radius, cc->radius);
        EXPECT_GT(cap->height, cc->height);
    }

    std::string err;
    std::unique_ptr<GameObject> rag = client.content().buildTemplate(e, "Characters/PlayerRagdoll", err);
    ASSERT_NE(rag, nullptr) << err;
    auto* rc = rag->getComponent<RagdollController>();
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(rc->cam);
    EXPECT_TRUE(rc->cam->compareTag("MainCamera"));
    // The countdown to the respawn starts from this value, so the template has to bring a positive
    // one.
    EXPECT_GT(rc->timer, 0);
    EXPECT_GE(rag->getComponentsInChildren<Rigidbody>().size(), 6u);
}

// Both objects are P1's body: mine is the copy on his own client, theirs the one on P2's client.
TEST(PlayerTemplates, TheOwnersCopyAndTheRemoteCopiesKeepTheirOwnParts) {
    PlayerWorld p(2);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2}, false));
    p.h().step(2);
    GameObject* mine = p.copy(0, 0);
    GameObject* theirs = p.copy(1, 0);
    ASSERT_TRUE(mine && theirs);

    EXPECT_EQ(mine->tag(), "Player");
    EXPECT_FALSE(p.part(0, 0, "Model")->activeSelf()) << "the owner does not see his own body";
    // The true makes the search include inactive objects. The Model is switched off here, so
    // without it the search could come back empty even if the parts were still there.
    EXPECT_EQ(mine->getComponentInChildren<HeadLookController>(true), nullptr);
    EXPECT_EQ(mine->getComponentsInChildren<BoxCollider>(true).size(), 0u) << "no hit boxes on the owner";
    // The list must be emptied along with the boxes, or its entries would refer to objects that
    // are gone.
    EXPECT_TRUE(p.pd(0, 0)->hitBoxes.empty());
    EXPECT_TRUE(p.part(0, 0, "Capsule")->activeInHierarchy());
    EXPECT_TRUE(p.part(0, 0, "Main Camera")->activeInHierarchy());
    EXPECT_TRUE(mine->getComponent<CharacterController>()->isActiveAndEnabled());
    // Being active is not enough: the camera the engine treats as main must sit two levels below
    // this body.
    EXPECT_EQ(Camera::main(p.h().engine(0))->gameObject().parent()->parent(), mine) << "the main camera";

    EXPECT_EQ(theirs->tag(), "Remote");
    EXPECT_FALSE(p.part(1, 0, "Capsule")->activeSelf()) << "bots' shots count on the owner's client only";
    EXPECT_FALSE(p.part(1, 0, "Main Camera")->activeSelf());
    EXPECT_FALSE(p.part(1, 0, "CharacterAnimation")->activeSelf());
    // The motor is removed altogether, while the controller stays on the object and is only
    // disabled. The copy's movement comes from the owner's states.
    EXPECT_EQ(theirs->getComponent<CharacterMotor>(), nullptr);
    EXPECT_FALSE(theirs->getComponent<CharacterController>()->isActiveAndEnabled());
    EXPECT_TRUE(p.part(1, 0, "LookTarget")->activeInHierarchy());
    PlayerDamage* pd = p.pd(1, 0);
    ASSERT_EQ(pd->hitBoxes.size(), 7u);
    // All seven boxes are also listed as objects to shift, so adding or removing a hit box changes
    // both counts.
    EXPECT_EQ(p.pnc(1, 0)->objectsToShiftOnEnterExitVehicle.size(), 7u);
    for (const auto& e : pd->hitBoxes) {
        // The template has these boxes as triggers, so this shows that the remote set-up has
        // turned them solid.
        EXPECT_FALSE(e.box->isTrigger) << "solid, so bullets' rays strike it";
        HitBox* relay = e.box->getComponent<HitBox>();
        ASSERT_NE(relay, nullptr);
        // Each relay carries its own entry's bonus, such as 30 for HeadBox, and must report to the
        // PlayerDamage of this same copy.
        EXPECT_EQ(relay->maxDamage, e.damage);
        EXPECT_EQ(relay->playerDamage.get(), pd);
    }
}

} // namespace
} // namespace brix::test
