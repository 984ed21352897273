// A person at the window, through SDL events only: typing a name, creating a room, choosing a
// team, walking, and fighting the pilot that followed into the room (turning to it, firing,
// seeing the hit marker, then the kill in every client's feed; the HUD after the first hit is a
// stored picture); how keys, buttons, the mouse and typing reach the input layer; and the flags
// the program refuses before a window opens.
#include "PersonHands.h"
#include "PlayLook.h"
#include "PlayTestSupport.h"

#include "lobby/MenuState.h"
#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "match/r_GameUIController.h"
#include "menus/MenuPilot.h"
#include "menus/r_DropdownController.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Gui.h"
#include "platform/ui/InputField.h"
#include "player/PlayerDamage.h"
#include "weapons/WeaponScript.h"

#include <sstream>

namespace brix::test {
namespace {

const std::string* teamOf(app::PlaySession& s, int client) {
    const Value* v =
        net::findProperty(s.runner().group().client(client).net().client().localPlayerProperties(),
                          lobby::PlayerProps::TeamName);
    return v ? v->get<std::string>() : nullptr;
}

GameObject* bodyOf(Engine& e) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    return rmm ? rmm->Player.get() : nullptr;
}

// The copy on `e` of another client's `body`, or nullptr.
GameObject* copyOn(Engine& e, GameObject* body) {
    const NetworkView* v = body ? body->getComponent<NetworkView>() : nullptr;
    NetworkView* copy = v ? NetworkView::find(e, v->viewId) : nullptr;
    return copy ? &copy->gameObject() : nullptr;
}

// The hit marker of the GUI pass: `copy`'s marker texture, if the pass drew it.
const GuiEntry* hitMarker(Engine& e, GameObject* copy) {
    const PlayerDamage* pd = copy ? copy->getComponent<PlayerDamage>() : nullptr;
    if (!pd || !pd->hitMarkTexture) return nullptr;
    for (const GuiEntry* t : Gui::of(e).entriesOf(GuiKind::Texture))
        if (t->image == pd->hitMarkTexture) return t;
    return nullptr;
}

// Whether client `e`'s kill feed shows that `killer` killed `killed`.
bool feedShowsKill(Engine& e, const std::string& killer, const std::string& killed) {
    const WhoKilledWho* feed = e.findObjectOfType<WhoKilledWho>();
    if (!feed) return false;
    for (const WhoKillWho& l : feed->whoKillWho)
        if (l.killer == killer && l.middleText == "killed" && l.killed == killed) return true;
    return false;
}

Color bodyColour(const std::string& prefix) {
    for (const window::SceneLook::Body& b : app::playLook().bodies)
        if (b.templatePrefix == prefix) return b.color;
    ADD_FAILURE() << "the look has no body " << prefix;
    return {};
}

// What the person's frames drew of the shooting so far: the bullets' tracers, and the muzzle
// flash of the weapon in hand, in its own colour where it was shown.
struct ShotsSeen {
    bool tracer = false, flash = false;
    Color tracerColour; // the look's mark of a "Bullet"

    ShotsSeen() {
        for (const window::SceneLook::Kind& k : app::playLook().kinds)
            if (k.componentType == "Bullet") tracerColour = k.color;
    }
    void note(Engine& me, const window::SceneFrame& f) {
        for (const window::LineVertex& v : f.lines)
            tracer = tracer || v.color == tracerColour;
        GameObject* body = bodyOf(me);
        if (!body) return;
        for (const WeaponScript* w : body->getComponentsInChildren<WeaponScript>()) {
            const GameObject* light = w->machineGun.muzzleFlash.get();
            const Renderer* r =
                light && light->activeInHierarchy() ? light->getComponent<Renderer>() : nullptr;
            if (!r || r->materials.empty()) continue;
            const Vec3 at = light->transform().position();
            for (const window::BoxInstance& b : f.boxes)
                flash = flash ||
                        (b.color == r->materials.front().color &&
                         Vec3::distance({b.model.at(0, 3), b.model.at(1, 3), b.model.at(2, 3)}, at) < 0.05f);
        }
    }
};

// Boxes of the fallen players' colour on the frame.
int ragdollBoxes(const window::SceneFrame& f) {
    const Color c = bodyColour("Characters/PlayerRagdoll");
    int n = 0;
    for (const window::BoxInstance& b : f.boxes)
        n += b.color == c;
    return n;
}

TEST_F(PlayTest, APersonTypesANameCreatesARoomPicksATeamWalksAndKillsThePilot) {
    open({"--pilots", "1", "--size", "960x540", "--mode", "TDM", "--bots", "0"});
    // The pilot only roams: the fight is the person's, and its picture must not depend on who
    // shoots first.
    session->runner().setPilotsFight(false);
    Engine& me = session->person();
    window::UiLayout& layout = session->layout();
    auto centre = [&](const Component* c) {
        const auto r = layout.rectOf(c);
        EXPECT_TRUE(r) << "not on screen";
        return r ? r->center() : Vec2{};
    };
    ASSERT_TRUE(runUntil([&] { return MenuPilot(me).inState(MenuState::Lobby); }, 200));
    session->frame();
    r_MenuUIController* menu = r_MenuUIController::instance(me);

    // The name: into the field, the generated one rubbed out, the new one typed.
    click(centre(menu->PlayerNameInput.get()));
    session->frame();
    ASSERT_TRUE(menu->PlayerNameInput->isFocused());
    for (int i = 0; i < 20; ++i) {
        key(SDL_SCANCODE_BACKSPACE, true);
        key(SDL_SCANCODE_BACKSPACE, false);
    }
    type("Ad");
    type("a");
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_RETURN, false);
    session->frame();
    EXPECT_EQ(menu->PlayerNameInput->text(), "Ada");
    EXPECT_FALSE(menu->PlayerNameInput->isFocused());
    session->frame();
    EXPECT_EQ(session->runner().group().client(0).net().client().nickname(), "Ada");
    EXPECT_EQ(me.input().getKey(Key::A), false) << "what is typed into a field is no key of the game";

    // The room: the create panel (the flags set its mode), then "Continue".
    click(centre(menu->CreateRoomBtm.get()));
    ASSERT_TRUE(
        runUntil([&] { return MenuPilot(me).inState(MenuState::Create) && menu->m_GameMode == "TDM"; }, 30));
    session->frame();
    click(centre(menu->CRContinueBtn.get()));
    ASSERT_TRUE(runUntil([&] { return me.sceneName() == "Warehouse"; }, 200));

    // The team: the HUD's join button, once the match shows it.
    HudPilot hud(me);
    ASSERT_TRUE(runUntil(
        [&] {
            auto b = hud.joinButton(lobby::TeamTitles::Team1);
            return b && b->usable;
        },
        300));
    session->frame();
    click(centre(r_GameUIController::instance(me)->m_JoinTeam1Button.get()));
    ASSERT_TRUE(runUntil([&] { return teamOf(*session, 0) && *teamOf(*session, 0) == "Team_1"; }, 50));
    ASSERT_TRUE(runUntil([&] { return static_cast<bool>(RoomMultiplayerMenu::instance(me)->Player); }, 50))
        << "the body spawns";

    // The pilot follows the person into the room and picks a team of its own.
    ASSERT_TRUE(runUntil(
        [&] {
            const std::string* t = teamOf(*session, 1);
            return t && (*t == "Team_1" || *t == "Team_2");
        },
        600));
    EXPECT_TRUE(session->runner().group().client(1).net().client().inRoom());

    // Walking: W held is the "Vertical" axis for as long as it is held.
    key(SDL_SCANCODE_W, true);
    session->frame();
    EXPECT_TRUE(me.input().getKey(Key::W));
    EXPECT_EQ(me.input().getAxis("Vertical"), 1.0f);
    session->frame();
    EXPECT_EQ(me.input().getAxis("Vertical"), 1.0f);
    key(SDL_SCANCODE_W, false);
    session->frame();
    EXPECT_EQ(me.input().getAxis("Vertical"), 0.0f);
    EXPECT_FALSE(me.input().getKey(Key::W));

    // The fight: the person walks toward the pilot (an enemy: the teams were balanced), turns
    // to it and holds the left button while the crosshair is on it.
    ASSERT_EQ(*teamOf(*session, 1), "Team_2");
    Engine& pilot = session->runner().group().client(1).engine();
    const std::string pilotName = session->runner().group().client(1).net().client().nickname();
    PersonHands hands(me, [&] { return copyOn(me, bodyOf(pilot)); }, {480, 270});
    ShotsSeen shots;
    auto fight = [&](const std::function<bool()>& until, int frames) {
        return runUntil(
            [&] {
                shots.note(me, session->scene());
                if (until()) return true;
                hands.act(0.02f);
                return false;
            },
            frames);
    };
    const Vec3 start = bodyOf(me)->transform().position();
    GameObject* target = nullptr;
    ASSERT_TRUE(fight(
        [&] {
            target = copyOn(me, bodyOf(pilot));
            return hitMarker(me, target) != nullptr;
        },
        3000))
        << "no hit";
    EXPECT_GT(Vec3::distance(bodyOf(me)->transform().position(), start), 2.0f) << "the person walked";
    EXPECT_TRUE(me.input().getButton("Fire"));

    // The marker is drawn over the pilot's copy: its chest projects into the marker.
    const GuiEntry* marker = hitMarker(me, target);
    const window::SceneFrame& seen = session->scene();
    const Vec3 chest = target->transform().position() + Vec3{0, 1.3f, 0};
    const float w = seen.viewProjection.transformW(chest);
    ASSERT_GT(w, 0.0f) << "the pilot is ahead";
    const Vec3 ndc = seen.viewProjection.transformPoint(chest) * (1.0f / w);
    const Vec2 onScreen{(ndc.x + 1) * 0.5f * 960.0f, (1 - ndc.y) * 0.5f * 540.0f};
    EXPECT_TRUE(marker->rect.contains(onScreen)) << onScreen.x << ", " << onScreen.y;
    expectLooksLike(session->capture(), "hud_after_hit");

    // The pilot's own client lowers its health.
    PlayerDamage* pilotHealth = bodyOf(pilot)->getComponent<PlayerDamage>();
    ASSERT_TRUE(fight([&] { return !bodyOf(pilot) || pilotHealth->currentHp < pilotHealth->hp; }, 10));

    // At the kill, every client's feed says so (the person by the name the room gave it), and
    // the person's screen shows the line.
    const std::string myName = session->runner().group().client(0).net().client().nickname();
    EXPECT_TRUE(myName.starts_with("Ada")) << myName;
    EXPECT_TRUE(fight(
        [&] {
            for (int k = 0; k < 2; ++k)
                if (!feedShowsKill(session->runner().group().client(k).engine(), myName, pilotName))
                    return false;
            return true;
        },
        1500))
        << "no kill";
    EXPECT_TRUE(shots.tracer) << "the person's bullets are drawn as tracers";
    EXPECT_TRUE(shots.flash) << "the muzzle flash is drawn while it shows";

    // Where the pilot fell, the person sees its ragdoll: a box per part in the fallen colour.
    hands.letGo();
    EXPECT_TRUE(runUntil([&] { return ragdollBoxes(session->scene()) >= 5; }, 20))
        << ragdollBoxes(session->scene());
    for (const std::string& part : {myName, std::string("killed"), pilotName})
        EXPECT_TRUE(Gui::of(me).findText(part, GuiKind::Label)) << part;
}

TEST_F(PlayTest, KeysButtonsAndTheMouseReachTheInputLayerStepByStep) {
    open({"--pilots", "0", "--size", "640x360"});
    Engine& me = session->person();
    window::DeviceInput& in = session->input();
    const window::UiLayout empty{session->layout()};
    // One simulation step as the session takes it (its end comes with the next one, so the
    // step's axes can be read in between).
    auto step = [&] {
        in.afterStep();
        in.pump(empty);
        in.beforeStep();
        me.tick(0.02f);
    };

    // A press and release between two steps is still one frame's press.
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    step();
    EXPECT_TRUE(me.input().getKeyDown(Key::Space));
    step();
    EXPECT_FALSE(me.input().getKey(Key::Space));

    // The mouse: movement is the look axes of the next step only; the left button is "Fire".
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 300;
    m.motion.xrel = 30;
    m.motion.yrel = -20;
    push(m);
    mouse({100, 300}, true);
    step();
    EXPECT_FLOAT_EQ(me.input().getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(me.input().getAxis("Mouse Y"), 2.0f) << "moving up looks up";
    EXPECT_TRUE(me.input().getButton("Fire"));
    EXPECT_TRUE(me.input().getMouseButton(0));
    EXPECT_EQ(me.input().mousePosition(), Vec2(100, 60)) << "from the bottom left";
    step();
    EXPECT_FLOAT_EQ(me.input().getAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(me.input().getButton("Fire")) << "held";
    mouse({100, 300}, false);
    step();
    EXPECT_FALSE(me.input().getButton("Fire"));

    // Arrows move like W A S D.
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_S, true);
    step();
    EXPECT_EQ(me.input().getAxis("Horizontal"), -1.0f);
    EXPECT_EQ(me.input().getAxis("Vertical"), -1.0f);
}

TEST_F(PlayTest, AFingerOnAControlPressesItAndAnyOtherLooksAround) {
    open({"--pilots", "0", "--size", "960x540"});
    Engine& me = session->person();
    ASSERT_TRUE(runUntil([&] { return MenuPilot(me).inState(MenuState::Lobby); }, 200));
    session->frame();
    auto finger = [&](uint32_t type, int64_t id, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / 960.0f;
        e.tfinger.y = p.y / 540.0f;
        push(e);
    };
    // A finger that lands on no control turns the view by how far it moves.
    finger(SDL_FINGERDOWN, 7, {800, 500});
    finger(SDL_FINGERMOTION, 7, {840, 500});
    session->input().pump(session->layout());
    session->input().beforeStep();
    EXPECT_FLOAT_EQ(me.input().getAxis("Mouse X"), 4.0f);
    session->input().afterStep();
    finger(SDL_FINGERUP, 7, {840, 500});

    // Another, put down and lifted on "Create room", presses it.
    const auto r = session->layout().rectOf(r_MenuUIController::instance(me)->CreateRoomBtm.get());
    ASSERT_TRUE(r);
    finger(SDL_FINGERDOWN, 8, r->center());
    finger(SDL_FINGERUP, 8, r->center());
    ASSERT_TRUE(runUntil([&] { return MenuPilot(me).inState(MenuState::Create); }, 5));
}

TEST(PlayFlags, BadFlagsAreRefusedBeforeAWindowOpens) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--size", "800"}, 2, "--size expects WxH"},
        {{"--size", "10x10"}, 2, "--size expects WxH"},
        {{"--pilots", "99"}, 2, "--pilots must be between 0 and 15"},
        {{"--pilots", "9", "--mode", "Wave Survival"}, 2, "--pilots 9"},
        {{"--mode", "CTF"}, 2, "--mode must be one of"},
        {{"--map", "../Main"}, 2, "--map expects a map name"},
        {{"--bots", "two"}, 2, "--bots expects a whole number"},
        {{"--bots", "3", "--mode", "TDM"}, 2, "--bots: the menu offers"},
        {{"--server", "localhost"}, 2, "--server expects HOST:PORT"},
        {{"--server", "localhost:0"}, 2, "--server expects HOST:PORT"},
        {{"--server", ":5055"}, 2, "--server expects HOST:PORT"},
        {{"--frames", "0"}, 2, "--frames must be between 1"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(app::runPlay(c.args, out, err), c.status) << c.args.front();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(app::runPlay({"--help"}, out, err), 0);
    EXPECT_NE(out.str().find("--autopilot"), std::string::npos);
}

// The match's flags reach the runner's options as the sim command reads them, the person and
// the pilots being its clients; on a server there are no pilots unless asked for.
TEST(PlayFlags, TheMatchFlagsSetTheRunnersOptions) {
    std::string error;
    std::optional<app::PlayOptions> o = app::parsePlayOptions(
        {"--mode", "Wave_Survival", "--map", "Docks", "--bots", "6", "--seed", "9", "--pilots", "2"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->sim.mode, "Wave Survival");
    EXPECT_EQ(o->sim.map, "Docks");
    EXPECT_EQ(o->sim.bots, 6);
    EXPECT_EQ(o->sim.seed, 9u);
    EXPECT_EQ(o->sim.clients, 3);
    EXPECT_TRUE(o->sim.person);
    EXPECT_FALSE(o->sim.server);

    for (const auto& [args, clients] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"--server", "127.0.0.1:7777"}, 1}, {{"--server", "127.0.0.1:7777", "--pilots", "1"}, 2}}) {
        o = app::parsePlayOptions(args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->sim.server, "127.0.0.1:7777");
        EXPECT_EQ(o->sim.clients, clients);
    }
}

} // namespace
} // namespace brix::test
