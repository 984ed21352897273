// The settings a frame writes reach the store as one batch, committed when the frame ends.
#include "Recorder.h"
#include "platform/prefs/MemoryPrefsStore.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// A settings store that notes its batches and writes in a shared list.
class NotingStore : public PrefsStore {
public:
    // Both stores of the test write to the same list, so it shows the order of events across them;
    // the name tells them apart.
    NotingStore(std::vector<std::string>& notes, std::string name) : notes_(notes), name_(std::move(name)) {}
    bool hasKey(std::string_view k) const override { return table_.hasKey(k); }
    std::optional<PrefType> typeOf(std::string_view k) const override { return table_.typeOf(k); }
    int getInt(std::string_view k, int d) const override { return table_.getInt(k, d); }
    float getFloat(std::string_view k, float d) const override { return table_.getFloat(k, d); }
    std::string getString(std::string_view k, std::string_view d) const override {
        return table_.getString(k, d);
    }
    // The one write that is noted. The other setters go straight to the table, so a test that
    // relies on the notes has to write ints.
    void setInt(std::string_view k, int v) override {
        note("set " + std::string(k));
        table_.setInt(k, v);
    }
    void setFloat(std::string_view k, float v) override { table_.setFloat(k, v); }
    void setString(std::string_view k, std::string_view v) override { table_.setString(k, v); }
    void deleteKey(std::string_view k) override { table_.deleteKey(k); }
    void deleteAll() override { table_.deleteAll(); }
    std::vector<std::string> keys() const override { return table_.keys(); }
    // Batches are noted and nothing more: a write lands in the table at once, whether or not a
    // batch is open.
    void beginBatch() override { note("begin"); }
    void endBatch() override { note("end"); }

private:
    void note(const std::string& n) { notes_.push_back(name_ + " " + n); }
    std::vector<std::string>& notes_;
    std::string name_;
    MemoryPrefsStore table_;
};

class SettingsWriter : public Component {
public:
    // Must be set before the second frame, when `update` dereferences it.
    std::vector<std::string>* notes = nullptr;
    void start() override { prefs().setInt("started", 1); }
    void update() override {
        prefs().setInt("updated", int(time().frameCount));
        // Swaps the store in the middle of frame 2, after that frame's write, so "updated" still
        // goes to the first store.
        if (time().frameCount == 2) engine().setPrefs(std::make_unique<NotingStore>(*notes, "second"));
    }
};

TEST(FrameOrder, SettingsWrittenInAFrameAreCommittedTogetherAtItsEnd) {
    Engine e;
    std::vector<std::string> notes;
    e.setPrefs(std::make_unique<NotingStore>(notes, "first"));
    // Written before any frame runs, so it is noted without a batch around it.
    e.prefs().setInt("outside", 1);
    e.createObject("w")->addComponent<SettingsWriter>()->notes = &notes;
    e.tick(0.02f);
    e.tick(0.02f); // swaps the store in its update
    e.tick(0.02f);
    // Frame 1 holds the writes of both `start` and `update` in one batch. In frame 2 the swap
    // closes the first store's batch and opens one on the second, which ends empty with the frame.
    // Frame 3 is an ordinary batch on the second store.
    EXPECT_EQ(notes, (std::vector<std::string>{"first set outside", "first begin", "first set started",
                                               "first set updated", "first end", "first begin",
                                               "first set updated", "first end", "second begin", "second end",
                                               "second begin", "second set updated", "second end"}));
}

} // namespace
} // namespace brix::test
