// Weapons in real rooms on a real map with the real player bodies: the catalogue every body
// carries, a shot drawn on the other clients that deals nothing there, forged and bad shot
// notices, the switches the room's list and the gun game ask for.
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "match/r_GunGameController.h"
#include "platform/audio/AudioLog.h"
#include "platform/net/NetBinding.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "support/MatchWorld.h"
#include "weapons/Bullet.h"
#include "weapons/SniperAnimation.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"
#include "weapons/WeaponSync.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace brix::test {
namespace {

using lobby::TeamTitles;

WeaponManager* holderOf(GameObject* body) {
    return body ? body->getComponentInChildren<WeaponManager>(true) : nullptr;
}

std::vector<Bullet*> bulletsOn(Engine& e) {
    std::vector<Bullet*> out;
    for (Bullet* b : e.findObjectsOfType<Bullet>())
        if (!b->gameObject().isDestroyed()) out.push_back(b);
    return out;
}

struct Room : ::testing::Test {
    MatchWorld w{3};
    void enter(const char* mode, const std::string& weapons = {}) {
        RoomSpec setup;
        setup.mode = mode;
        setup.weapons = weapons;
        ASSERT_TRUE(w.enterAll(setup));
    }
    void spawnAll() {
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
        ASSERT_TRUE(w.pressJoin(2, TeamTitles::Team1)); // the victim is an enemy on client 3 too
        ASSERT_TRUE(w.h().stepUntil(
            [&] {
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        if (!w.copyOf(i, j)) return false;
                return true;
            },
            100));
    }
    // Client 0's body 8 m west of client 1's, facing it, both past their spawn protection.
    void faceOff() {
        spawnAll();
        w.body(0)->transform().setPosition({-4, 0.05f, -3});
        w.body(0)->transform().setRotation(Quat::euler(0, 90, 0));
        w.body(1)->transform().setPosition({4, 0.05f, -3});
        w.h().stepSeconds(6.0);
        shooter = holderOf(w.body(0))->SelectedWeapon.get();
        ASSERT_TRUE(shooter);
        ASSERT_EQ(shooter->GunType, gunType::MACHINE_GUN);
        RaycastHit hit;
        ASSERT_TRUE(
            PhysicsSystem::of(w.h().engine(0))
                .raycast(w.body(0)->transform().position() + Vec3(0, 1.6f, 0), Vec3::right(), hit, 20));
        ASSERT_EQ(hit.transform()->root(), &w.copyOf(0, 1)->transform()) << "a clear line to the victim";
    }
    float hpOn(int i) {
        GameObject* v = i == 1 ? w.body(1) : w.copyOf(i, 1);
        return v->getComponent<PlayerDamage>()->currentHp;
    }
    // The body of client 0 as client i has it (its own on client 0).
    GameObject* shooterOn(int i) { return i == 0 ? w.body(0) : w.copyOf(i, 0); }
    WeaponScript* shooter = nullptr;
};

TEST_F(Room, EveryBodyCarriesTheCatalogueAndItsRemoteModels) {
    enter("TDM");
    spawnAll();
    w.h().step(30);
    WeaponManager* m = holderOf(w.body(0));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->allWeapons.size(), 25u);
    std::set<std::string> names;
    std::set<gunType> kinds;
    bool pistol = false, sniper = false;
    for (const ComponentRef<WeaponScript>& ws : m->allWeapons) {
        ASSERT_TRUE(ws);
        const WeaponScript& s = *ws;
        EXPECT_FALSE(s.weaponName.empty());
        names.insert(s.weaponName);
        kinds.insert(s.GunType);
        pistol = pistol || (s.GunType == gunType::MACHINE_GUN && s.singleFire &&
                            !s.gameObject().getComponentInChildren<SniperAnimation>(true));
        sniper = sniper || s.gameObject().getComponentInChildren<SniperAnimation>(true);
        // The HUD's picture, found by the weapon's name.
        std::string unused;
        EXPECT_TRUE(w.h().engine(0).resources()->loadAsset("GunImage/" + s.weaponName,
                                                           AssetTraits<Texture>::kind(), unused))
            << s.weaponName;
    }
    EXPECT_EQ(names.size(), 25u) << "every weapon has a name of its own";
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_TRUE(pistol);
    EXPECT_TRUE(sniper);

    // The first weapon is in hand and on the HUD.
    r_GameUIController* hud = w.hud(0);
    EXPECT_EQ(hud->m_WeaponNameText->text, m->allWeapons[0]->weaponName);
    ASSERT_TRUE(hud->m_WeaponIcon->texture);
    EXPECT_EQ(hud->m_WeaponIcon->texture->name, "GunImage/" + m->allWeapons[0]->weaponName);

    // Another client's copy of this body holds one remote model per weapon name, and shows the
    // one in hand; its drawing mirrors the first-person weapon of that name.
    GameObject* copy = w.copyOf(1, 0);
    PlayerNetworkController* pnc = copy->getComponent<PlayerNetworkController>();
    ASSERT_TRUE(pnc && pnc->thirdPersonWeapons);
    std::set<std::string> models;
    for (const auto& c : pnc->thirdPersonWeapons->children())
        models.insert(c->name());
    EXPECT_EQ(models, names);
    ASSERT_TRUE(pnc->currentActiveWeapon);
    EXPECT_EQ(pnc->currentActiveWeapon->name(), m->allWeapons[0]->weaponName);
    WeaponSync* sync = pnc->currentActiveWeapon->getComponent<WeaponSync>();
    ASSERT_TRUE(sync && sync->firstPersonWeapon);
    EXPECT_EQ(sync->firstPersonWeapon->weaponName, m->allWeapons[0]->weaponName);
    EXPECT_EQ(sync->bullet, m->allWeapons[0]->machineGun.bullet);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.h().log(i).errors().empty()) << i << ": " << w.h().log(i).errors().front();
}

TEST_F(Room, AShotIsDrawnOnEveryOtherClientAndCountsOnlyOnTheShootersOwn) {
    enter("TDM");
    faceOff();
    // The game's bullet, which also leaves a mark where it strikes an untagged surface (a hit
    // box): the marks show which copies struck the victim.
    for (int i = 0; i < 3; ++i) {
        std::string err;
        ASSERT_TRUE(
            w.h().client(i).content().addTemplateText("Test/Untagged", R"({"name": "Untagged"})", err));
        ASSERT_TRUE(w.h().client(i).content().addTemplateText(
            "Test/MarkingBullet",
            R"({"name": "Bullet", "components": [{"type": "Bullet", "speed": 500, "BulletDamageMin": 7,
                "impactObjects": ["Test/Untagged"]}]})",
            err));
    }
    const TemplateRef marking{"Test/MarkingBullet"};
    shooter->machineGun.bullet = marking;
    WeaponSync* models[3] = {};
    for (int i = 1; i < 3; ++i) {
        PlayerNetworkController* remote = w.copyOf(i, 0)->getComponent<PlayerNetworkController>();
        ASSERT_TRUE(remote->currentActiveWeapon);
        models[i] = remote->currentActiveWeapon->getComponent<WeaponSync>();
        ASSERT_TRUE(models[i] && models[i]->firePoint);
        models[i]->bullet = marking;
    }
    // Aimed, the notice carries the small aimed spread; on client 3 the drawn shot leaves the
    // shooter's hand model straight at the victim's chest.
    w.h().input(0).tapKey(Key::Mouse1);
    w.h().step(3);
    ASSERT_TRUE(shooter->aimed);
    auto chest = [&](int i) {
        GameObject* v = i == 1 ? w.body(1) : w.copyOf(i, 1);
        return v->transform().find("Model/Hips/Spine/TorsoBox")->position();
    };
    auto aimModel = [&] { models[2]->firePoint->transform().lookAt(chest(2)); };
    auto marksAtChest = [&](int i) {
        int n = 0;
        for (GameObject* o : w.h().engine(i).findObjectsWithTag("Untagged"))
            n += o->name() == "Untagged" && Vec3::distance(o->transform().position(), chest(i)) < 0.5f;
        return n;
    };
    auto shotSounds = [&](int i) {
        return w.h().engine(i).local<AudioLog>().count(shooter->machineGun.fireSound->name);
    };

    w.h().input(0).setMouseButton(0, true);
    aimModel();
    w.h().step(2);
    w.h().input(0).setMouseButton(0, false);
    ASSERT_EQ(shooter->machineGun.bulletsLeft, shooter->machineGun.bulletsPerClip - 1) << "one shot";
    for (int f = 0; f < 10; ++f) {
        aimModel();
        w.h().step();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shotSounds(i), 1u) << "client " << i << " draws the shot once";
    EXPECT_EQ(marksAtChest(0), 1) << "the shooter's bullet struck the victim";
    EXPECT_EQ(marksAtChest(2), 1) << "so did client 3's copy";
    // The hit counts once, on every client: the copy that struck on client 3 dealt nothing.
    w.h().step(5);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(hpOn(i), 100.0f - 7.0f) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.h().log(i).errors().empty()) << i;
}

TEST_F(Room, ForgedAndBadShotNoticesDrawNothing) {
    enter("TDM");
    faceOff();
    GameObject* gun = w.copyOf(1, 0)->getComponent<PlayerNetworkController>()->currentActiveWeapon.get();
    ASSERT_TRUE(gun);
    struct Case {
        const char* what;
        int sender; // the client whose copy of body 0 sends the notice
        const char* function;
        float value;
        const char* error; // part of the error the receivers log; none: the notice is drawn
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"the owner's notice", 0, "syncMachineGun", 3.0f, nullptr},
        {"a notice from a client that does not own the body", 2, "syncMachineGun", 3.0f, "does not own"},
        {"a name that is no drawing operation", 0, "selectWeapon", 0.0f, "not a weapon-sync method"},
        {"a spread that is not a number", 0, "syncMachineGun", nan, "dropped"},
        {"an endless spread", 0, "syncMachineGun", inf, "dropped"},
        {"a pellet count no weapon fires", 0, "syncShotGun", 1e9f, "dropped"},
        {"a negative pellet count", 0, "syncShotGun", -5.0f, "dropped"},
        {"an endless launch speed", 0, "syncGrenadeLauncher", inf, "dropped"},
        {"a knife notice that is not a number", 0, "syncKnife", nan, "dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            w.h().log(i).clear();
        GameObject* from = shooterOn(c.sender);
        ASSERT_TRUE(w.h().net(c.sender).rpc(from, "SyncWeaponsRPC", net::RpcTarget::Others,
                                            {Value(std::string(c.function)), Value(c.value)}));
        size_t drawn = 0;
        for (int f = 0; f < 4; ++f) {
            w.h().step();
            for (int i = 0; i < 3; ++i)
                drawn += bulletsOn(w.h().engine(i)).size();
        }
        EXPECT_EQ(drawn > 0, c.error == nullptr);
        for (int i = 1; i < 3; ++i) {
            if (i == c.sender) continue;
            if (c.error)
                EXPECT_TRUE(w.h().log(i).contains(c.error)) << "client " << i;
            else
                EXPECT_TRUE(w.h().log(i).errors().empty()) << "client " << i;
        }
        EXPECT_TRUE(gun->activeSelf());
        // What was drawn goes before the next case.
        for (int i = 0; i < 3; ++i)
            for (Bullet* b : bulletsOn(w.h().engine(i)))
                w.h().engine(i).destroy(&b->gameObject());
        w.h().step();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(hpOn(i), 100.0f);
}

TEST_F(Room, TheMastersNewListSwitchesToItsFirstWeaponAndAnUnknownEntrySwitchesNothing) {
    enter("TDM");
    spawnAll();
    w.h().step(5);
    GameObject* network = &w.rmm(0)->gameObject();
    auto send = [&](const std::string& list) {
        ASSERT_TRUE(w.h().net(0).rpc(network, "RPCSetAllowedWeapons", net::RpcTarget::All, {Value(list)}));
        w.h().step(2); // delivered, then acted upon in the next frame
    };
    WeaponManager* m = holderOf(w.body(1));
    ASSERT_EQ(m->index, 0);
    send("[WEP07],[WEP02],");
    EXPECT_EQ(m->index, 6);
    EXPECT_FALSE(w.rmm(1)->ChangeWeaponAutomatically);
    EXPECT_TRUE(w.h().log(1).contains("ROUND WEP ([WEP07])"));
    w.h().stepSeconds(0.6);
    EXPECT_TRUE(m->allWeapons[6]->gameObject().activeSelf());
    EXPECT_FALSE(m->allWeapons[0]->gameObject().activeSelf());

    send("[WEP26],[WEP03],");
    EXPECT_EQ(m->index, 6);
    EXPECT_FALSE(w.rmm(1)->ChangeWeaponAutomatically);
    EXPECT_TRUE(w.h().log(1).contains("ROUND WEP ([WEP26]) is not a weapon code"));
    send("");
    EXPECT_EQ(m->index, 6) << "an empty list switches nothing";
    EXPECT_FALSE(w.rmm(1)->ChangeWeaponAutomatically);
}

TEST_F(Room, InAGunGameOnlyTheLadderSwitchesWeapons) {
    enter("GunGame");
    spawnAll();
    w.h().step(40);
    r_GunGameController* ladder = r_GunGameController::instance(w.h().engine(0));
    ASSERT_TRUE(ladder && ladder->m_Guns.size() >= 2);
    WeaponManager* m = holderOf(w.body(0));
    EXPECT_EQ(m->index, lobby::weaponSlot(ladder->m_Guns[0])) << "a new body starts on the first rung";

    // Number keys and the wheel do nothing in a gun game.
    int before = m->index;
    for (int d : {1, 2, 3}) {
        w.h().input(0).tapKey(static_cast<Key>(static_cast<int>(Key::Alpha0) + d));
        w.h().stepSeconds(0.6);
    }
    w.h().input(0).setAxis("Mouse ScrollWheel", 1.0f);
    w.h().stepSeconds(0.6);
    w.h().input(0).setAxis("Mouse ScrollWheel", 0.0f);
    EXPECT_EQ(m->index, before);

    // A kill climbs one rung; the holder's switch ends the pending advance.
    w.setKills(0, 1);
    w.h().step(2);
    ladder->ChangeGun();
    ASSERT_TRUE(ladder->m_Changing);
    w.h().stepSeconds(1.0);
    EXPECT_EQ(m->index, lobby::weaponSlot(ladder->m_Guns[1]));
    EXPECT_FALSE(ladder->m_Changing);
    EXPECT_TRUE(m->allWeapons[m->index]->gameObject().activeSelf());
}

} // namespace
} // namespace brix::test
