// The history of the access dialog's edits: Undo and Redo step by step over both lists, a new
// edit dropping what was left to redo, and the bound on the steps kept.
#include "core/access/RequestEditHistory.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace marvex::test {
namespace {

struct RequestEditHistoryTest : ::testing::Test {
    RequestTable read{SdoList::Read};
    RequestTable write{SdoList::Write};
    RequestEditHistory history;

    void edit(RequestTable& table, const QString& text)
    {
        history.record(table);
        table.setText(1, R_Mnemonic, text);
    }
    // Shows what the history gives back; false when it gives nothing.
    bool take(std::vector<RequestTable> tables)
    {
        for (RequestTable& table : tables) {
            const SdoList list = table.list();
            (list == SdoList::Read ? read : write) = std::move(table);
        }
        return !tables.empty();
    }
    bool undo() { return take(history.undo(read, write)); }
    bool redo() { return take(history.redo(read, write)); }
    // Row 1's Mnemonic of both lists, read list first.
    QString shown() const { return read.text(1, R_Mnemonic) + QLatin1Char('/') + write.text(1, R_Mnemonic); }
};

TEST_F(RequestEditHistoryTest, UndoAndRedoStepByStepAcrossBothLists)
{
    edit(read, QStringLiteral("r1"));
    edit(write, QStringLiteral("w1"));
    edit(read, QStringLiteral("r2"));
    const struct {
        bool (RequestEditHistoryTest::*step)();
        bool taken;
        const char* shown;
    } steps[] = {
        {&RequestEditHistoryTest::undo, true, "r1/w1"}, {&RequestEditHistoryTest::undo, true, "r1/"},
        {&RequestEditHistoryTest::undo, true, "/"},     {&RequestEditHistoryTest::undo, false, "/"},
        {&RequestEditHistoryTest::redo, true, "r1/"},   {&RequestEditHistoryTest::redo, true, "r1/w1"},
        {&RequestEditHistoryTest::undo, true, "r1/"},   {&RequestEditHistoryTest::redo, true, "r1/w1"},
        {&RequestEditHistoryTest::redo, true, "r2/w1"}, {&RequestEditHistoryTest::redo, false, "r2/w1"},
    };
    int n = 0;
    for (const auto& s : steps) {
        ++n;
        EXPECT_EQ((this->*s.step)(), s.taken) << "step " << n;
        EXPECT_EQ(shown(), QString::fromLatin1(s.shown)) << "step " << n;
    }

    // A new edit after Undo: the steps Undo took back are gone; the new one is undone first.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    edit(write, QStringLiteral("w2"));
    EXPECT_FALSE(redo());
    EXPECT_EQ(shown(), QStringLiteral("r1/w2"));
    ASSERT_TRUE(undo());
    EXPECT_EQ(shown(), QStringLiteral("r1/"));
    ASSERT_TRUE(redo());
    EXPECT_EQ(shown(), QStringLiteral("r1/w2"));

    history.clear();
    EXPECT_FALSE(undo());
    EXPECT_FALSE(redo());
}

// The oldest steps go once the bound is reached, and Redo gives back as many as Undo took.
TEST_F(RequestEditHistoryTest, KeepsTheLatestStepsUpToItsBound)
{
    const int edits = int(RequestEditHistory::MaxSteps) + 5;
    for (int i = 1; i <= edits; ++i)
        edit(read, QString::number(i));
    int undone = 0;
    while (undo())
        ++undone;
    EXPECT_EQ(undone, int(RequestEditHistory::MaxSteps));
    EXPECT_EQ(shown(), QStringLiteral("5/"));
    int redone = 0;
    while (redo())
        ++redone;
    EXPECT_EQ(redone, undone);
    EXPECT_EQ(shown(), QString::number(edits) + QLatin1Char('/'));
}

} // namespace
} // namespace marvex::test
