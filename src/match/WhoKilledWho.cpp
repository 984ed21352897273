/*
 * Carries match events to every client and draws the ones that arrive. An event method builds the
 * texts and hands them to send; the remote call ends in networkAddMessage, which picks colours and
 * appends a line to `whoKillWho`. From there update ages and removes lines, and onGUI draws what
 * is left. Alongside, a nickname table is refreshed on joins and renames, so that a departed
 * player can still be named.
 */
#include "match/WhoKilledWho.h"

#include "bots/WaveHumanSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <algorithm>

namespace brix {

using namespace lobby;

void WhoKilledWho::describe(ComponentType<WhoKilledWho>& t) {
    t.field("playerKillXpReward", &WhoKilledWho::playerKillXpReward)
        .field("guiSkin", &WhoKilledWho::guiSkin)
        .message(LocalMessages::AddKillNotification, &WhoKilledWho::AddKillNotification)
        .message("PlayerLeftRoom", &WhoKilledWho::PlayerLeftRoom)
        .message(LocalMessages::PlayerJoinedTeam, &WhoKilledWho::PlayerJoinedTeam)
        .message(LocalMessages::PlayerFellDown, &WhoKilledWho::PlayerFellDown)
        .message("OnJoinedRoom", &WhoKilledWho::OnJoinedRoom)
        .message("OnCreatedRoom", &WhoKilledWho::OnJoinedRoom)
        .message("OnLeftRoom", &WhoKilledWho::OnLeftRoom)
        .message("OnPlayerEnteredRoom", &WhoKilledWho::OnPlayerEnteredRoom)
        .message("OnPlayerLeftRoom", &WhoKilledWho::OnPlayerLeftRoom)
        .message("OnPlayerNicknameChanged", &WhoKilledWho::OnPlayerNicknameChanged)
        .rpc(RemoteCalls::networkAddMessage, &WhoKilledWho::networkAddMessage);
}

void WhoKilledWho::start() {
    rmm = getComponent<RoomMultiplayerMenu>();
    net::RoomClient* c = match::roomClient(engine());
    // Names are stored even when this starts outside a room would make it a no-op; inside one, the
    // table is filled before the "connected" line goes out.
    rememberNames();
    if (c && c->inRoom()) PlayerJoinedRoom();
}

// No line is added locally here: the sender's own feed is filled by networkAddMessage too. Without
// a network binding the event is dropped.
void WhoKilledWho::send(const std::string& killer, const std::string& killed, const std::string& middleText,
                        const std::string& teamName) {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::networkAddMessage, net::RpcTarget::All,
                 {Value(killer), Value(killed), Value(middleText), Value(teamName)});
}

// The stored counters are updated before the client is looked up, so the kill is credited even
// when no line can be sent. With 41 stored kills, killsSave becomes 41 and 42 is stored. The local
// nickname goes out as the killer, so this must run on the killer's client.
void WhoKilledWho::AddKillNotification(const std::string& killed) {
    PrefsStore& store = prefs();
    Shared& s = engine().local<Shared>();
    s.killsSave = m_PrefsHandler::GetInt(store, prefkeys::Kills);
    m_PrefsHandler::SetInt(store, prefkeys::XP,
                           m_PrefsHandler::GetInt(store, prefkeys::XP) + playerKillXpReward);
    m_PrefsHandler::SetInt(store, prefkeys::Kills, s.killsSave + 1);
    net::RoomClient* c = match::roomClient(engine());
    if (!c) return;
    send(c->nickname(), killed, "killed", std::string(match::localTeamName(*c)));
}

void WhoKilledWho::PlayerJoinedRoom() {
    if (net::RoomClient* c = match::roomClient(engine())) send(c->nickname(), "", "connected", "");
}

void WhoKilledWho::PlayerLeftRoom(const std::string& playerName) {
    send(playerName, "", "left", "");
}

void WhoKilledWho::PlayerJoinedTeam(const std::string& teamName) {
    if (net::RoomClient* c = match::roomClient(engine())) send(c->nickname(), "", "joined " + teamName, "");
}

void WhoKilledWho::PlayerFellDown(const std::string& playerName) {
    send(playerName, "", "fell down", "");
}

// The `killer` slot holds the acting player for events that are not kills too; `killed` is then
// empty. Colours stay white when there is no match manager, or in TDM when no team is named, as
// with "connected" or "left".
void WhoKilledWho::networkAddMessage(const std::string& killer, const std::string& killed,
                                     const std::string& middleText, const std::string& teamName) {
    WhoKillWho line{killer, killed, middleText, Color::white(), Color::white(), kLineSeconds, ++linesShown};
    if (const RoomMultiplayerMenu* m = rmm.get()) {
        if (m->gameMode == GameModes::TDM) {
            if (!teamName.empty()) {
                // The name sent is the killer's team, so the victim gets the opposite colour. A
                // name other than team_1's is treated as the second team.
                bool first = teamName == m->team_1.teamName;
                line.killerColor = first ? m->team_1_Color : m->team_2_Color;
                line.killedColor = first ? m->team_2_Color : m->team_1_Color;
            }
        } else {
            // Outside TDM both names share one colour, whatever team name came with the call.
            line.killerColor = line.killedColor = m->team_1_Color;
        }
    }
    whoKillWho.push_back(std::move(line));
    // One call adds one line, so removing one is enough to hold the limit: a fourth line pushes
    // out the oldest even if it has time left.
    if (whoKillWho.size() > kMaxLines) whoKillWho.erase(whoKillWho.begin());
}

void WhoKilledWho::OnJoinedRoom() {
    setEnabled(true);
    rememberNames();
}

void WhoKilledWho::OnLeftRoom() {
    whoKillWho.clear();
}

void WhoKilledWho::OnPlayerEnteredRoom(PlayerRef) {
    rememberNames();
}

// Nicknames can change during the match; the departure report needs the latest.
void WhoKilledWho::OnPlayerNicknameChanged() {
    rememberNames();
}

// Runs on each client that gets the callback. Erasing the entry makes a second report for the same
// actor do nothing.
void WhoKilledWho::OnPlayerLeftRoom(PlayerRef player) {
    auto it = names_.find(player.actor);
    if (it == names_.end()) return;
    // Copied because erasing the entry destroys the string that `it` refers to, and the name is
    // needed below.
    std::string name = it->second;
    names_.erase(it);
    // The player's body is looked up by nickname, so this relies on the object bearing that name.
    if (GameObject* body = engine().find(name))
        if (WaveHumanSpectatorManager* m = WaveHumanSpectatorManager::instance(engine())) m->PlayerDied(body);
    net::RoomClient* c = match::roomClient(engine());
    // The master client alone reports the departure; if each client did, the feed would show one
    // "left" line per client. The message goes through the object, so other components on it can
    // handle it as well.
    if (c && c->isMasterClient()) gameObject().sendMessage("PlayerLeftRoom", Value(name));
}

// Adds and overwrites but does not remove: a member already gone from the room's list keeps its
// name here until OnPlayerLeftRoom takes it out.
void WhoKilledWho::rememberNames() {
    net::RoomClient* c = match::roomClient(engine());
    if (!c || !c->room()) return;
    for (const net::RoomMember& m : c->room()->members())
        names_[m.player.actor] = m.nickname;
}

// ---------------------------------------------------------------- each frame

void WhoKilledWho::update() {
    float dt = time().deltaTime;
    for (WhoKillWho& line : whoKillWho)
        line.timer -= dt;
    // Removal keeps the order of the remaining lines, which the trimming in networkAddMessage
    // relies on to find the oldest in front.
    std::erase_if(whoKillWho, [](const WhoKillWho& l) { return l.timer <= 0.0f; });
}

namespace {
// Headless there are no font metrics: a label is given the width its characters would take.
float textWidth(const GuiStyle& style, const std::string& text) {
    // A style without a font size counts as 14, so "killed" takes 6 * 14 * 0.6 = 50.4 pixels.
    // Empty text still gets a width of 1.
    float size = style.fontSize > 0 ? float(style.fontSize) : 14.0f;
    return std::max(1.0f, float(text.size()) * size * 0.6f);
}
} // namespace

void WhoKilledWho::onGUI() {
    Gui& gui = Gui::of(engine());
    gui.setSkin(guiSkin);
    const Screen& screen = Screen::of(engine());
    // On a 1920-pixel screen the feed is about 549 wide and starts near x = 1371. Row positions
    // below are relative to this area, so they begin at 0.
    float width = float(screen.width()) / 3.5f;
    gui.beginArea(Rect{float(screen.width()) - width, 85.0f, width, 400.0f});
    const Color faded{1.0f, 1.0f, 1.0f, 0.65f};
    const GuiStyle& box = gui.skin().box;
    const GuiStyle& label = gui.skin().label;
    float rowHeight = box.fixedHeight > 0.0f ? box.fixedHeight : 24.0f;
    float y = 0.0f;
    for (const WhoKillWho& line : whoKillWho) {
        gui.setColor(faded);
        gui.box(Rect{0.0f, y, width, rowHeight});
        float x = 0.0f;
        // Captures x by reference, so each call places its text and moves the start of the next
        // one; the calls must stay in reading order.
        auto part = [&](const std::string& text, Color color) {
            float w = textWidth(label, text);
            gui.setColor(color);
            gui.label(Rect{x, y, w, rowHeight}, text);
            x += w + 5.0f; // the 5-pixel gap between the parts
        };
        part(line.killer, line.killerColor);
        part(line.middleText, faded);
        part(line.killed, line.killedColor);
        // With the fallback height of 24, rows start at 0, 34 and 68, so three lines fit well
        // inside the 400-pixel area.
        y += rowHeight + 10.0f;
    }
    gui.endArea();
    // The colour stays set on the shared Gui, so it is put back to white to keep the last name's
    // tint off whatever is drawn next.
    gui.setColor(Color::white());
}

} // namespace brix
