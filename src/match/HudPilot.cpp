/*
 * Looks the HUD controller up again on each call and answers from the live objects' visibility and
 * text, so no HUD pointer is kept between calls. Without a controller the queries return empty or
 * false results, while the press methods go through press() or fail(), which leave the reason in
 * problem_. A successful press does not clear problem_, so its text belongs to the latest failure
 * and means something only after a false return.
 */
#include "match/HudPilot.h"

#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "match/r_PlayerListItem.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace brix {

using namespace lobby;

namespace {

// Null, destroyed and inactive objects all count as not shown, so callers can pass a pointer they
// have not checked.
bool onScreen(const GameObject* o) {
    return o && !o->isDestroyed() && o->activeInHierarchy();
}

// A score line is shown when its panel (the text's parent) is.
const Text* shownLine(const ComponentRef<Text>& t) {
    if (!t) return nullptr;
    const GameObject* panel = t->gameObject().parent();
    // A text without a parent stands in for its own panel. The text is tested as well as the
    // panel, because it can be switched off while the panel stays up.
    return onScreen(panel ? panel : &t->gameObject()) && onScreen(&t->gameObject()) ? t.get() : nullptr;
}

std::string textOf(const ComponentRef<Text>& t) {
    return t ? t->text : std::string();
}

} // namespace

r_GameUIController* HudPilot::hud() const {
    return r_GameUIController::instance(*engine_);
}

bool HudPilot::fail(std::string why) {
    problem_ = std::move(why);
    return false;
}

const Button* HudPilot::button(const r_GameUIController& h, TeamTitles title) const {
    return h.joinButton(title).get();
}

std::optional<bool> HudPilot::roundResult() const {
    const r_GameUIController* h = hud();
    if (!h || !onScreen(h->m_WinLoseParent.get())) return std::nullopt;
    // Victory is tested first, so it wins should both panels be active. With the parent up but
    // neither panel active there is no result yet.
    if (onScreen(h->m_VictoryPanel.get())) return true;
    if (onScreen(h->m_LosePanel.get())) return false;
    return std::nullopt;
}

std::vector<HudPilot::JoinButton> HudPilot::joinButtons() const {
    std::vector<JoinButton> out;
    const r_GameUIController* h = hud();
    if (!h) return out;
    // A button the HUD lacks still gets an entry, with shown and usable false and no count, so the
    // result has three entries whenever there is a HUD.
    for (TeamTitles title : {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::TeamZombies}) {
        JoinButton b;
        b.title = title;
        b.team = std::string(teamName(title));
        if (const Button* btn = button(*h, title)) {
            b.shown = onScreen(&btn->gameObject());
            b.usable = b.shown && btn->isInteractable();
            // The count and label are filled in for a hidden button too; callers that care about
            // visibility must look at shown.
            b.count = h->joinCount(title);
            if (const Text* t = btn->gameObject().getComponentInChildren<Text>(true)) b.label = t->text;
        }
        out.push_back(std::move(b));
    }
    return out;
}

std::optional<HudPilot::JoinButton> HudPilot::joinButton(TeamTitles title) const {
    // The temporary vector lives until the loop ends, so the match can be moved out of it.
    // Spectators has no entry and yields nothing.
    for (JoinButton& b : joinButtons())
        if (b.title == title) return std::move(b);
    return std::nullopt;
}

// Tests run from missing to hidden to refused, so problem() names the first obstacle. `what` is
// put into the sentence: "resume" gives "the resume button is not shown".
bool HudPilot::press(Button* b, const std::string& what) {
    if (!b) return fail("the HUD has no " + what + " button");
    if (!onScreen(&b->gameObject())) return fail("the " + what + " button is not shown");
    if (!b->click()) return fail("the " + what + " button cannot be pressed now");
    return true;
}

bool HudPilot::pressJoin(TeamTitles title) {
    r_GameUIController* h = hud();
    if (!h) return fail("no HUD");
    if (title == TeamTitles::Spectators) return fail("the HUD has no spectators button");
    return press(h->joinButton(title).get(), "join " + std::string(teamName(title)));
}

bool HudPilot::pressResume() {
    r_GameUIController* h = hud();
    return h ? press(h->m_ResumeButton.get(), "resume") : fail("no HUD");
}

bool HudPilot::pressLeave() {
    r_GameUIController* h = hud();
    return h ? press(h->m_LeaveRoomButton.get(), "leave-room") : fail("no HUD");
}

void HudPilot::toggleMenu() {
    // Goes through the input instead of switching the tab directly, so the match's own lateUpdate
    // flips isPaused and the tab together.
    engine_->input().tapKey(RoomMultiplayerMenu::kMenuKey);
}

bool HudPilot::menuOpen() const {
    const r_GameUIController* h = hud();
    return h && onScreen(h->m_MainMenuTab.get());
}

std::vector<std::string> HudPilot::scoreLines() const {
    std::vector<std::string> out;
    const r_GameUIController* h = hud();
    if (!h) return out;
    // Hidden and empty lines are left out, so an index into the result does not tell which score
    // it is.
    for (const ComponentRef<Text>* t :
         {&h->m_Team1ScoreText, &h->m_Team2ScoreText, &h->m_Team3ScoreText, &h->m_LeadingPlayerText})
        if (const Text* line = shownLine(*t); line && !line->text.empty()) out.push_back(line->text);
    return out;
}

std::vector<HudPilot::List> HudPilot::scoreboard() const {
    std::vector<List> out;
    const r_GameUIController* h = hud();
    if (!h) return out;
    struct Source {
        const char* heading;
        const GameObject* content;
    };
    for (const Source& s : {Source{TeamNames::Team1, h->listOf(TeamTitles::Team1)},
                            Source{TeamNames::Team2, h->listOf(TeamTitles::Team2)},
                            Source{TeamNames::Zombie, h->listOf(TeamTitles::TeamZombies)},
                            Source{"Free for all", h->m_TeamFFAContent.get()},
                            Source{TeamNames::Spectators, h->listOf(TeamTitles::Spectators)}}) {
        // A list the HUD does not have is null and is skipped here as well.
        if (!onScreen(s.content)) continue;
        List list{s.heading, {}};
        for (const auto& child : s.content->children()) {
            if (!onScreen(child.get())) continue;
            // Children without a row component are passed over; a row lacking one of its texts
            // keeps an empty string in that field.
            if (const r_PlayerListItem* r = child->getComponent<r_PlayerListItem>())
                list.rows.push_back({textOf(r->m_PlayerNameText), textOf(r->m_KillsText),
                                     textOf(r->m_DeathsText), textOf(r->m_PingText)});
        }
        if (!list.rows.empty()) out.push_back(std::move(list));
    }
    return out;
}

} // namespace brix
